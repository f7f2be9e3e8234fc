// The allocation-failure sweep of whole host processes: the real tabulor-host, with every
// allocation made for its own code (its static objects, the argument list, the filter's
// load, the description's read, the dialogs, the export, the last claim; the C library's
// and the loader's allocations on its behalf included) refused in turn, and then every one
// from the nth on, until a run asks for fewer. Each run must end with the normal result, or
// with exit status 6 and a line that says memory ran out; a page it began is named with the
// bytes it holds, which are the start of the whole page. Never an abort, a signal or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "every_kind_description.h"
#include "exit_status.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines that say memory ran out, one of which a run that ends with status 6 holds.
const char* const kMemoryLines[] = {
    "the description needs more memory than this process may use: ",
    "tabulor-host: out of memory: ",
    "ERR_NO_MEMORY (Insufficient memory)",
    "memory ran out in ",
    "memory ran out as the filter opened it",
};

// What the run reports of a page it began: the incomplete page with its bytes, the whole
// page the host could not go on to check, or the whole page of a scope other than asked.
const char* const kPageClaims[] = {" is incomplete: it holds ", " holds "};

struct HostProcess {
    pid_t pid = -1;
    unsigned long nth = 0;
    fs::path dir;
    std::chrono::steady_clock::time_point started;
};

struct Finished {
    int waitStatus = 0;
    bool hung = false;
    bool refused = false;  // the preloaded allocator refused the nth allocation
    std::string err;
    std::string page;  // "" when no page exists
    bool pageExists = false;
    fs::path pagePath;
};

constexpr auto kMostTime = std::chrono::seconds(60);

class WholeProcessSweep : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wholesweep-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        description_ = (dir_ / "orders.json").string();
        std::ofstream(description_) << support::kEveryKind;
        for (const char* scope : {"all", "selected"}) {
            Finished clean = RunOnce(Start({"--scope", scope}, 0, false, dir_ / (std::string("clean-") + scope)));
            ASSERT_TRUE(WIFEXITED(clean.waitStatus) && WEXITSTATUS(clean.waitStatus) == 0) << clean.err;
            ASSERT_TRUE(clean.pageExists) << clean.err;
            (std::string(scope) == "all" ? wholeAll_ : wholeSelected_) = clean.page;
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the host in a folder of its own with the nth counted allocation refused (0: none).
    HostProcess Start(const std::vector<std::string>& answers, unsigned long nth, bool after, const fs::path& dir) {
        fs::create_directories(dir);
        // A long page name, so that the arguments themselves need memory.
        const std::string page = (dir / "a-page-name-longer-than-a-string-keeps-inside").string();
        std::vector<std::string> args = {TABULOR_HOST_PATH};
        args.insert(args.end(), answers.begin(), answers.end());
        args.insert(args.end(), {"-o", page, description_});
        std::vector<std::string> env = {
            "LD_PRELOAD=" TABULOR_FAILING_MALLOC, "TABULOR_ALLOC_OBJECTS=" TABULOR_COUNTED_OBJECTS,
            "TABULOR_ALLOC_FAIL=" + std::to_string(nth), std::string("TABULOR_ALLOC_AFTER=") + (after ? "1" : "0"),
            "TABULOR_ALLOC_REPORT=" + (dir / "report").string()};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            std::string text = *entry;
            if (text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("TABULOR_ALLOC_", 0) != 0) env.push_back(text);
        }
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        HostProcess run;
        run.nth = nth;
        run.dir = dir;
        run.started = std::chrono::steady_clock::now();
        int spawned = posix_spawn(&run.pid, argv[0], &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];
        return run;
    }

    // Waits for the run (killing it past the time any run needs) and reads what it left.
    static Finished Wait(const HostProcess& run, bool block) {
        Finished done;
        for (;;) {
            pid_t ended = waitpid(run.pid, &done.waitStatus, block ? 0 : WNOHANG);
            if (ended == run.pid) break;
            if (!block) {
                done.waitStatus = -1;
                if (std::chrono::steady_clock::now() - run.started < kMostTime) return done;
                kill(run.pid, SIGKILL);
                waitpid(run.pid, &done.waitStatus, 0);
                done.hung = true;
                break;
            }
        }
        done.err = ReadAll(run.dir / "err");
        done.refused = ReadAll(run.dir / "report").find("refused ") != std::string::npos;
        done.pagePath = run.dir / "a-page-name-longer-than-a-string-keeps-inside.html";
        std::error_code error;
        done.pageExists = fs::is_regular_file(done.pagePath, error);
        if (done.pageExists) done.page = ReadAll(done.pagePath);
        return done;
    }

    Finished RunOnce(const HostProcess& run) { return Wait(run, true); }

    // One run's outcome against the rules; false when it was a normal result with nothing
    // refused, which ends the sweep.
    bool Judge(const Finished& run, const std::string& pageName, int normalStatus, const std::string& normalLine) {
        EXPECT_FALSE(run.hung) << "the run did not end in " << kMostTime.count() << " s:\n" << run.err;
        EXPECT_TRUE(WIFEXITED(run.waitStatus)) << "ended by signal " << WTERMSIG(run.waitStatus) << ":\n" << run.err;
        EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
        if (!WIFEXITED(run.waitStatus)) return true;
        const int status = WEXITSTATUS(run.waitStatus);
        if (status == normalStatus) {
            EXPECT_NE(run.err.find(normalLine), std::string::npos) << run.err;
            if (normalStatus == host::kExitSuccess) {
                EXPECT_TRUE(run.page ==
                            (normalLine.find(" 3 data rows") != std::string::npos ? wholeAll_ : wholeSelected_))
                    << "the page is not the one a run without failures writes";
            } else {
                EXPECT_FALSE(run.pageExists) << "Cancel wrote a page:\n" << run.err;
            }
            return run.refused;
        }
        EXPECT_EQ(status, host::kExitOutOfMemory) << run.err;
        bool told = false;
        for (const char* line : kMemoryLines) told = told || run.err.find(line) != std::string::npos;
        EXPECT_TRUE(told) << "no line says memory ran out:\n" << run.err;
        if (run.pageExists) {
            // The claim names the page and its exact size; what it holds starts the whole page.
            std::size_t bytes = run.page.size();
            std::string bytesText = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
            bool claimed = false;
            for (const char* claim : kPageClaims) {
                std::size_t at = run.err.find(pageName + claim);
                claimed = claimed ||
                          (at != std::string::npos && run.err.compare(at + pageName.size() + std::string(claim).size(),
                                                                      bytesText.size(), bytesText) == 0);
            }
            bool scopeTold = run.err.find(pageName + " holds all documents of the view (") != std::string::npos ||
                             run.err.find(pageName + " holds the selected documents (") != std::string::npos;
            EXPECT_TRUE(claimed || scopeTold) << "the page of " << bytes << " bytes is not told as it is:\n" << run.err;
            // A Notes operation that ran out may have given an empty cell the filter wrote on:
            // the host says so, or could not get as far as saying anything of the export.
            const bool cellsMayDiffer = run.err.find("may have taken for a missing value") != std::string::npos ||
                                        run.err.find("after the filter's export returned") != std::string::npos;
            EXPECT_TRUE(cellsMayDiffer || wholeAll_.compare(0, bytes, run.page) == 0 ||
                        wholeSelected_.compare(0, bytes, run.page) == 0)
                << "the page is not the start of a whole page:\n"
                << run.err;
        } else {
            EXPECT_EQ(run.err.find(pageName + " is incomplete"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(pageName + " holds"), std::string::npos) << run.err;
        }
        return true;
    }

    fs::path dir_;
    std::string description_;
    std::string wholeAll_;
    std::string wholeSelected_;
};

struct Answers {
    const char* name;
    std::vector<std::string> args;
    int normalStatus;
    const char* normalLine;  // "" for the page's name
};

constexpr unsigned long kMostRuns = 20000;  // a bound in case a run's needs never end
constexpr std::size_t kAtOnce = 8;

TEST_F(WholeProcessSweep, EveryAllocationOfTheHostRefusedInTurnAndForGood) {
    const Answers kCases[] = {
        {"all documents", {"--scope", "all"}, host::kExitSuccess, ": 3 data rows, 8 columns"},
        // A dialog that fails for memory leaves the scope at All documents.
        {"selected documents", {"--scope", "selected"}, host::kExitSuccess, ": 1 data row, 8 columns"},
        {"Cancel", {"--cancel"}, host::kExitCancelled, "cancelled by the user: no page was written"},
    };
    unsigned long runs = 0;
    for (const Answers& answers : kCases) {
        for (bool after : {false, true}) {
            SCOPED_TRACE(std::string(answers.name) +
                         (after ? ", every allocation from the nth on" : ", the nth allocation"));
            const fs::path sweep = dir_ / (std::string(answers.name) + (after ? "-after" : "-once"));
            std::vector<HostProcess> running;
            bool ended = false;
            unsigned long next = 1;
            auto judge = [&](const HostProcess& run, const Finished& done) {
                SCOPED_TRACE("allocation " + std::to_string(run.nth));
                const std::string pageName = (run.dir / "a-page-name-longer-than-a-string-keeps-inside.html").string();
                if (!Judge(done, pageName, answers.normalStatus, answers.normalLine)) ended = true;
                fs::remove_all(run.dir);
            };
            while (!ended || !running.empty()) {
                while (!ended && running.size() < kAtOnce) {
                    ASSERT_LT(next, kMostRuns);
                    running.push_back(Start(answers.args, next, after, sweep / std::to_string(next)));
                    ++next;
                    ++runs;
                }
                bool any = false;
                for (std::size_t i = 0; i < running.size();) {
                    Finished done = Wait(running[i], ended);
                    if (done.waitStatus == -1) {
                        ++i;
                        continue;
                    }
                    judge(running[i], done);
                    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                    any = true;
                }
                if (!any && !running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    std::printf("allocation sweep of whole host processes: %lu runs\n", runs);
}

}  // namespace
