// The page's close as a user meets it: a page that fails only when its last bytes are
// written (a full device, a small file system that fills up), and a signal that comes while
// the filter closes its page, with an older page of that name on disk or none.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <signal.h>

#include <fstream>

#include "host_fixture.h"

namespace {

using namespace hosttest;

const std::string kSample = TABULOR_SOURCE_DIR "/examples/orders.json";
const std::string kMinimal = TABULOR_SOURCE_DIR "/examples/minimal.json";

int WholeRows(const std::string& page) {
    int rows = -1;
    for (std::size_t at = page.find("</tr>"); at != std::string::npos; at = page.find("</tr>", at + 5)) ++rows;
    return rows < 0 ? 0 : rows;
}

void ExpectFailedWrite(const ProcessResult& run) {
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find("export failed: the filter returned status 13190"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("tabulor-host: wrote "), std::string::npos) << run.err;
}

// A page of a few hundred bytes sits wholly in the buffers until the close, which finds the
// device full: a failed write, and the host does not call the device a page.
TEST_F(HostRun, ATinyPageOntoAFullDeviceIsAFailedWrite) {
    fs::create_symlink("/dev/full", dir_ / "page.html");
    ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "page").string(), kMinimal});
    ExpectFailedWrite(run);
    EXPECT_NE(run.err.find((dir_ / "page.html").string() + " is a device, not a file"), std::string::npos) << run.err;
}

// The sample page (about 52 KiB) onto a file system of 48 KiB: its last bytes fail. The host
// says what the file holds, its bytes and its whole rows, as read back from it.
TEST_F(HostRun, APageWhoseLastBytesFillASmallFileSystemIsAFailedWrite) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "not root: a small file system of its own cannot be mounted to fill";
    }
    const fs::path small = dir_ / "small";
    fs::create_directory(small);
    if (mount("tabulor-test", small.c_str(), "tmpfs", 0, "size=48k") != 0) {
        GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno) << ")";
    }
    ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (small / "page").string(), kSample});
    const std::string page = (small / "page.html").string();
    const std::string held = ReadFile(page);
    umount2(small.c_str(), MNT_DETACH);
    ExpectFailedWrite(run);
    ASSERT_EQ(held.size(), 48u * 1024u);
    std::string claim = page + " is incomplete: it holds 49152 bytes (" + std::to_string(WholeRows(held)) +
                        " whole data rows), what reached the file";
    EXPECT_NE(run.err.find(claim), std::string::npos) << "missing: " << claim << "\n" << run.err;
}

// SIGINT at each step of the page's close (raised there by a preloaded shim): before the C
// runtime's buffer is flushed the small page is not in the file yet; once flushed, and once
// closed, the page is whole and called whole, whether an older page of the name was there.
TEST_F(HostRun, ASignalAtThePagesCloseTellsWhatTheFileHolds) {
    const std::string name = (dir_ / "page").string();
    const std::string page = name + ".html";
    ProcessResult reference = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", name, kMinimal});
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    const std::string whole = ReadFile(page);
    struct Case {
        const char* step;
        bool olderPage;
        bool calledWhole;
    } cases[] = {
        {"flush", false, false}, {"flush", true, false},  {"close", false, true},
        {"close", true, true},   {"closed", false, true}, {"closed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.olderPage ? ", an older page present" : ", no older page"));
        fs::remove(page);
        if (c.olderPage) {
            std::ofstream(page, std::ios::binary) << whole;
        }
        ProcessResult run = RunProgram(
            "/usr/bin/env",
            {"LD_PRELOAD=" TABULOR_SIGNAL_AT_CLOSE_PATH, std::string("TABULOR_SIGNAL_AT=") + c.step,
             "ASAN_OPTIONS=verify_asan_link_order=0", TABULOR_HOST_PATH, "--scope", "all", "-o", name, kMinimal});
        EXPECT_EQ(run.signal, SIGINT) << run.err;
        const std::string held = ReadFile(page);
        const std::string bytes = std::to_string(held.size()) + (held.size() == 1 ? " byte" : " bytes");
        const std::string claim = c.calledWhole ? "tabulor-host: ended by SIGINT as the export finished: " + page +
                                                      " is whole: it holds " + bytes + ", the page to its end\n"
                                                : "tabulor-host: ended by SIGINT before the export finished: " + page +
                                                      " is incomplete: it holds " + bytes +
                                                      ", what the filter wrote before it stopped\n";
        EXPECT_NE(run.err.find(claim), std::string::npos) << "missing: " << claim << run.err;
        EXPECT_EQ(held == whole, c.calledWhole) << held.size() << " of " << whole.size() << " bytes";
    }
}

}  // namespace
