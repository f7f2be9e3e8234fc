// Outputs that are not plain files, and what the host claims about them: a FIFO with a
// reader, names the system cannot follow, --help and --version into a full device, and the
// signals that end the host while it loads the description or says its warnings.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "host_fixture.h"

namespace {

using namespace hosttest;

const std::string kSample = TABULOR_SOURCE_DIR "/examples/orders.json";

// A page that is a FIFO with a reader: the reader gets the whole page and the host judges
// the run by the filter's status, not by a file it cannot look at.
TEST_F(HostRun, AFifoWithAReaderGetsTheWholePage) {
    const std::string fifo = (dir_ / "page.html").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
        int fd = open(fifo.c_str(), O_RDONLY);
        char block[4096];
        for (ssize_t n; fd >= 0 && (n = read(fd, block, sizeof block)) > 0;) got.append(block, static_cast<std::size_t>(n));
        if (fd >= 0) close(fd);
    });
    ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "page").string(), kSample});
    // Should the host never have opened it, the reader is let go.
    int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) close(release);
    reader.join();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("wrote " + fifo + ": 48 data rows"), std::string::npos) << run.err;
    EXPECT_EQ(DataRows(got), 48);
    EXPECT_EQ(got.substr(got.size() - 7), "</html>");
}

// Names the system cannot even look up: each is told with the system's own reason.
TEST_F(HostRun, NamesTheSystemCannotFollowGiveItsReason) {
    fs::create_symlink("nowhere/page.html", dir_ / "dangling.html");
    fs::create_symlink("loop2.html", dir_ / "loop1.html");
    fs::create_symlink("loop1.html", dir_ / "loop2.html");
    struct Case {
        const char* name;
        std::string output;
        std::string reason;
    } cases[] = {
        {"a dangling symbolic link", "{dir}/dangling",
         "it is a symbolic link to nowhere/page.html, which cannot be created: no such folder: {dir}/nowhere"},
        {"a loop of symbolic links", "{dir}/loop1", "Too many levels of symbolic links"},
        {"a name longer than the system allows", "{dir}/" + std::string(300, 'n'), "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", Expand(c.output), kSample});
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        std::string line = "the page " + Expand(c.output) + ".html cannot be created: " + Expand(c.reason) + "\n";
        EXPECT_NE(run.err.find(line), std::string::npos) << "missing: " << line << run.err;
        EXPECT_EQ(run.err.find("the system refused"), std::string::npos) << run.err;
    }
}

// --help and --version into a device that takes no bytes: a failed write, not success.
TEST_F(HostRun, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        ProcessResult run =
            RunProgram("/bin/bash", {"-c", "exec \"$0\" \"$@\" > /dev/full", TABULOR_HOST_PATH, option});
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        std::string what = std::string(option) == "--help" ? "the help" : "the version";
        EXPECT_NE(run.err.find("tabulor-host: cannot write " + what + " to standard output: No space left on device\n"),
                  std::string::npos)
            << run.err;
    }
}

// SIGINT, SIGTERM and SIGHUP while the description loads (a FIFO no one has written yet):
// one line names the description and says that no page was written, then the host ends by
// the signal.
TEST_F(HostRun, ASignalDuringTheLoadIsToldInOneLine) {
    const std::string description = (dir_ / "slow.json").string();
    ASSERT_EQ(mkfifo(description.c_str(), 0600), 0);
    for (auto [sig, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        const std::string errPath = (dir_ / "err.txt").string();
        const std::string page = (dir_ / "page").string();
        pid_t child = fork();
        if (child == 0) {
            int in = open("/dev/null", O_RDONLY);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, STDIN_FILENO);
            dup2(err, STDERR_FILENO);
            signal(SIGINT, SIG_DFL);
            execl(TABULOR_HOST_PATH, TABULOR_HOST_PATH, "--scope", "all", "-o", page.c_str(), description.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Opened once the host opens it to read; kept open, empty, so the load waits for it.
        int writer = open(description.c_str(), O_WRONLY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(child, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (writer >= 0) close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(ReadFile(errPath), "tabulor-host: ended by " + std::string(name) + " while loading " + description +
                                         ": no page was written\n");
        EXPECT_FALSE(fs::exists(page + ".html"));
    }
}

// A signal while the load's warnings are said (the host held in its writes to a pipe that
// is full, a pipe of one page): the same one line as during the load, after the warnings
// the host could write, and the host ends by the signal.
TEST_F(HostRun, ASignalDuringTheWarningsIsToldInOneLine) {
    const std::string description = (dir_ / "mistakes.json").string();
    {
        std::ofstream out(description);
        const std::string name(90, 'n');
        out << "{\"view\": {\"columns\": [";
        for (int c = 0; c < 40; ++c) {
            out << (c == 0 ? "" : ", ") << "{\"title\": \"" << name << "\", \"item\": \"" << name << c
                << "\", \"numberFormat\": {\"digits\": 2}}, {\"title\": \"F\", \"formula\": \"" << name << "X" << c
                << " * 2\"}";
        }
        out << "]}, \"notes\": [{\"id\": 4, \"items\": {\"Net\": 3}}]}";
    }
    for (auto [sig, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        const std::string page = (dir_ / "page").string();
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        ASSERT_GE(fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 4096);
        pid_t child = fork();
        if (child == 0) {
            int in = open("/dev/null", O_RDONLY);
            dup2(in, STDIN_FILENO);
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[0]);
            signal(SIGINT, SIG_DFL);
            execl(TABULOR_HOST_PATH, TABULOR_HOST_PATH, "--scope", "all", "-o", page.c_str(), description.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The first bytes of the warnings, then the pipe fills and the host waits in a write.
        char block[4096];
        std::string err;
        ssize_t got = read(pipeEnds[0], block, 100);
        ASSERT_GT(got, 0);
        err.append(block, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(child, sig);
        while ((got = read(pipeEnds[0], block, sizeof block)) > 0) {
            err.append(block, static_cast<std::size_t>(got));
        }
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(err.rfind(description + ":", 0), 0u) << err;
        const std::string line =
            "tabulor-host: ended by " + std::string(name) + " while loading " + description + ": no page was written\n";
        ASSERT_GE(err.size(), line.size()) << err;
        EXPECT_EQ(err.substr(err.size() - line.size()), line) << err;
        EXPECT_EQ(err.find("dialog"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(page + ".html"));
    }
}

}  // namespace
