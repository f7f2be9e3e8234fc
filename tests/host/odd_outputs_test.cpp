// Outputs that are not plain files, and what the host claims about them: a FIFO or a socket
// (refused), a character device, names the system cannot follow, --help and --version into
// a full device, and the signals that end the host while it loads the description or says
// its warnings.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "host_fixture.h"

namespace {

using namespace hosttest;

const std::string kSample = TABULOR_SOURCE_DIR "/examples/orders.json";

// A description of n documents, whose page is about 60 bytes a document.
void WriteManyNotes(const fs::path& path, int n) {
    std::ofstream file(path);
    file << "{\"view\": {\"columns\": [{\"title\": \"Name\", \"item\": \"Name\"}]}, \"notes\": [";
    for (int i = 1; i <= n; ++i) {
        file << (i > 1 ? ", " : "") << "{\"id\": " << i * 4 << ", \"items\": {\"Name\": \"N" << i << "\"}}";
    }
    file << "]}";
}

// A page that is a FIFO or a socket is refused before anything is loaded: the filter opens
// its page for reading and writing, so through a FIFO it would read its own bytes (lost
// without another reader; a page over the pipe's size, or a reader that leaves, would wait
// for ever). Whatever the reader does, the host ends at once with the reason and what to do,
// and the reader gets nothing.
TEST_F(HostRun, AFifoOrASocketAsThePageIsRefusedAtOnce) {
    WriteManyNotes(dir_ / "many.json", 4000);  // a page of about 240 KiB, far over a pipe's 64 KiB
    const std::string fifoWhy =
        "it is a FIFO: the filter opens its page for reading and writing, so the export would read its own pipe";
    const std::string socketWhy = "it is a socket, which cannot be opened as a file";
    struct Case {
        const char* name;
        bool socket;
        long readerTakes;  // bytes the reader reads before it leaves; -1: no reader
        std::string description;
        std::string why;
    } cases[] = {
        {"a FIFO with no reader", false, -1, kSample, fifoWhy},
        {"a FIFO with no reader, for a page over the pipe's size", false, -1, (dir_ / "many.json").string(), fifoWhy},
        {"a FIFO whose reader leaves after 100 bytes of a long page", false, 100, (dir_ / "many.json").string(),
         fifoWhy},
        {"a socket", true, -1, kSample, socketWhy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = (dir_ / "page.html").string();
        fs::remove(page);
        int listener = -1;
        if (c.socket) {
            listener = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(page.size(), sizeof address.sun_path);
            page.copy(address.sun_path, page.size());
            ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        } else {
            ASSERT_EQ(mkfifo(page.c_str(), 0600), 0);
        }
        std::string got;
        std::thread reader;
        if (c.readerTakes >= 0) {
            reader = std::thread([&] {
                int fd = open(page.c_str(), O_RDONLY);
                char block[100];
                for (ssize_t n; fd >= 0 && static_cast<long>(got.size()) < c.readerTakes &&
                                (n = read(fd, block, sizeof block)) > 0;) {
                    got.append(block, static_cast<std::size_t>(n));
                }
                if (fd >= 0) close(fd);
            });
        }
        ProcessResult run =
            RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "page").string(), c.description}, "", 20);
        if (reader.joinable()) {
            // The host never opened the FIFO: the waiting reader is let go.
            int release = open(page.c_str(), O_WRONLY | O_NONBLOCK);
            if (release >= 0) close(release);
            reader.join();
        }
        if (listener >= 0) close(listener);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 2) << run.err;
        const std::string line = "tabulor-host: the page " + page + " cannot be written there: " + c.why;
        EXPECT_EQ(run.err.rfind(line, 0), 0u) << "missing: " << line << "\n" << run.err;
        EXPECT_NE(run.err.find("write the page to a file and pipe it afterwards"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("dialog"), std::string::npos) << run.err;
        EXPECT_TRUE(got.empty()) << "the reader got " << got.size() << " bytes";
    }
}

// Character devices keep working: /dev/null takes the page (the user's choice to keep none),
// and the host says what it wrote without reading a file back.
TEST_F(HostRun, ACharacterDeviceTakesThePage) {
    fs::create_symlink("/dev/null", dir_ / "page.html");
    ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "page").string(), kSample});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("wrote " + (dir_ / "page.html").string() + ": 48 data rows"), std::string::npos) << run.err;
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
