// The allocation-failure sweep: the load of a description holding every kind of value, and
// the host's whole run that exports it, with every allocation failed in turn (the nth, for
// every n until a run needs fewer), and every chunk the note arena asks of the system
// refused in turn. Each run must end as documented: the load refused with the line that says
// memory ran out, the host with that line and its exit status; and leave a clean audit: no
// object of the core alive, and, for a load, every block allocated during it freed (each
// load is made twice, and the second is measured, so that room the core grew and keeps is
// not counted). A host's run keeps buffers on purpose from one run to the next (the formula
// evaluator's operands, the dialog layer's state), so where it stops moves what it
// allocates: there the handles are audited, and blocks no longer reachable are left to
// LeakSanitizer, under which this program also runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "every_kind_description.h"
#include "exit_status.h"
#include "failing_allocator.h"
#include "host_run.h"
#include "notescore/audit.h"
#include "notescore/description.h"
#include "notescore/faults.h"

namespace {

namespace fs = std::filesystem;
using support::kEveryKind;

constexpr const char* kNoMemoryLoad = "the description needs more memory than this process may use: ";

// What the host says when memory runs out, one of these on a line of its own.
const char* const kHostMemoryLines[] = {
    kNoMemoryLoad,
    "tabulor-host: out of memory: ",
    "ERR_NO_MEMORY (Insufficient memory)",
    "memory ran out in ",
};

class AllocationSweep : public ::testing::Test {
protected:
    void SetUp() override {
        notescore::ResetCore();
        std::string pattern = (fs::temp_directory_path() / "allocsweep-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        description_ = (dir_ / "orders.json").string();
        std::ofstream(description_) << kEveryKind;
    }
    void TearDown() override {
        alloctest::Disarm();
        notescore::ClearFaults();
        fs::remove_all(dir_);
    }

    // Nothing of a run is left: no object of the core, and (blocksBefore >= 0) no block
    // allocated during it.
    void ExpectNothingLeft(long blocksBefore) {
        EXPECT_TRUE(notescore::LiveObjects().empty()) << notescore::AuditReport();
        if (blocksBefore >= 0) {
            EXPECT_EQ(alloctest::LiveBlocks(), blocksBefore) << "blocks allocated and not freed";
        }
    }

    fs::path dir_;
    std::string description_;
};

struct Loader {
    const char* name;
    std::function<bool(const std::string& path, notescore::LoadedDescription&, notescore::DescriptionError&)> load;
};

const Loader kLoaders[] = {
    {"a file", [](const std::string& path, notescore::LoadedDescription& out,
                  notescore::DescriptionError& error) { return notescore::LoadDescriptionFile(path, out, &error); }},
    {"a text", [](const std::string&, notescore::LoadedDescription& out,
                  notescore::DescriptionError& error) { return notescore::LoadDescription(kEveryKind, out, &error); }},
};

// How one failure is made: the nth allocation, or the nth chunk of the note arena.
struct Failure {
    const char* name;
    void (*arm)(unsigned long nth);
    bool (*disarm)();  // true when the failure was made
};

bool g_chunkArmed = false;

const Failure kFailures[] = {
    {"allocation", alloctest::FailAllocation, alloctest::Disarm},
    {"arena chunk",
     [](unsigned long nth) {
         notescore::FailArenaChunk(static_cast<unsigned>(nth));
         g_chunkArmed = true;
     },
     [] {
         // A refused chunk ends the load: one that loads was never refused.
         notescore::ClearFaults();
         return std::exchange(g_chunkArmed, false);
     }},
};

constexpr unsigned long kMostRuns = 20000;  // a bound in case a run's needs never end

TEST_F(AllocationSweep, EveryAllocationOfALoadFailedInTurn) {
    unsigned runs = 0;
    for (const Loader& loader : kLoaders) {
        for (const Failure& failure : kFailures) {
            SCOPED_TRACE(std::string(loader.name) + ", " + failure.name);
            {
                notescore::LoadedDescription clean;
                notescore::DescriptionError error;
                ASSERT_TRUE(loader.load(description_, clean, error)) << error.ToString();
                notescore::UnloadDescription(clean);
            }
            const bool chunks = failure.arm != alloctest::FailAllocation;
            for (unsigned long nth = 1;; ++nth) {
                ASSERT_LT(nth, kMostRuns);
                {  // once first: what the core keeps for later calls (room it grew) is not a leak
                    notescore::LoadedDescription out;
                    notescore::DescriptionError error;
                    failure.arm(nth);
                    if (loader.load(description_, out, error)) notescore::UnloadDescription(out);
                    failure.disarm();
                }
                const long blocksBefore = alloctest::LiveBlocks();
                bool done = false;
                {
                    notescore::LoadedDescription out;
                    notescore::DescriptionError error;
                    failure.arm(nth);
                    bool loaded = loader.load(description_, out, error);
                    bool made = failure.disarm();
                    ++runs;
                    done = loaded && (chunks || !made);
                    if (done) {
                        notescore::UnloadDescription(out);
                    } else {
                        SCOPED_TRACE("failure " + std::to_string(nth));
                        ASSERT_FALSE(loaded) << "a failed allocation went unnoticed";
                        EXPECT_TRUE(error.outOfMemory) << error.ToString();
                        EXPECT_GT(error.line, 0);
                        EXPECT_NE(error.ToString().find(kNoMemoryLoad), std::string::npos) << error.ToString();
                        EXPECT_NE(error.ToString().find(", stopped at line " + std::to_string(error.line)),
                                  std::string::npos)
                            << error.ToString();
                    }
                }
                if (done) {
                    break;
                }
                SCOPED_TRACE("failure " + std::to_string(nth));
                ExpectNothingLeft(blocksBefore);
            }
        }
    }
    std::printf("allocation sweep of the load: %u runs\n", runs);
}

// The host's run in this process, with standard error caught in a file.
struct HostResult {
    int exitStatus = -1;
    std::string err;
};

// The failure is armed for the host's run alone.
HostResult RunHostCaptured(const std::vector<std::string>& args, const std::string& errPath,
                           const Failure* failure = nullptr, unsigned long nth = 0, bool* made = nullptr) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    close(err);
    HostResult result;
    if (failure != nullptr) failure->arm(nth);
    result.exitStatus = host::RunHost("tabulor-host", args);
    if (failure != nullptr) *made = failure->disarm();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::ifstream in(errPath);
    result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

TEST_F(AllocationSweep, EveryAllocationOfTheHostsExportFailedInTurn) {
    const std::string page = (dir_ / "page").string();
    const std::string errPath = (dir_ / "err.txt").string();
    const std::vector<std::string> args = {"--scope", "all", "--filter", TABULOR_FILTER_PATH, "-o", page, description_};
    unsigned runs = 0;
    for (const Failure& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        HostResult clean = RunHostCaptured(args, errPath);
        ASSERT_EQ(clean.exitStatus, host::kExitSuccess) << clean.err;
        ASSERT_NE(clean.err.find("wrote " + page + ".html: 3 data rows, 8 columns"), std::string::npos) << clean.err;
        const bool chunks = failure.arm != alloctest::FailAllocation;
        for (unsigned long nth = 1;; ++nth) {
            ASSERT_LT(nth, kMostRuns);
            bool made = false;
            bool done = false;
            {
                HostResult run = RunHostCaptured(args, errPath, &failure, nth, &made);
                ++runs;
                done = run.exitStatus == host::kExitSuccess && (chunks || !made);
                if (!done) {
                    SCOPED_TRACE("failure " + std::to_string(nth));
                    EXPECT_EQ(run.exitStatus, host::kExitOutOfMemory) << run.err;
                    bool told = false;
                    for (const char* line : kHostMemoryLines) {
                        told = told || run.err.find(line) != std::string::npos;
                    }
                    EXPECT_TRUE(told) << run.err;
                    EXPECT_EQ(run.err.find("inside the filter"), std::string::npos) << run.err;
                }
            }
            if (done) {
                break;
            }
            SCOPED_TRACE("failure " + std::to_string(nth));
            ExpectNothingLeft(-1);
        }
    }
    std::printf("allocation sweep of the host: %u runs\n", runs);
}

}  // namespace
