// Exports that fail part-way or cannot start, as a user meets them: a file-size limit, a
// formula too long for the filter, a folder the user may not write to.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include "host_fixture.h"

namespace {

using namespace hosttest;

const std::string kSample = TABULOR_SOURCE_DIR "/examples/orders.json";

// Under bash's `ulimit -f 8` (8 KiB) the write past the limit fails instead of killing the host: the filter
// returns 13190 and the host says the page is incomplete, with its size.
TEST_F(HostRun, AFileSizeLimitIsAFailedWriteNotADeath) {
    std::string page = (dir_ / "page").string();
    ProcessResult run = RunProgram("/bin/bash", {"-c", "ulimit -f 8; exec \"$0\" \"$@\"", TABULOR_HOST_PATH, "--scope",
                                                 "all", "-o", page, kSample});
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    for (std::string text :
         {std::string("message from the filter: Unable to write to ASCII output file."),
          std::string("export failed: the filter returned status 13190"),
          std::string("the write failed while the filter wrote document 0x"),
          std::string("a file-size limit (ulimit -f)"), page + ".html is incomplete: it holds 8192 bytes"}) {
        EXPECT_NE(run.err.find(text), std::string::npos) << "missing: " << text << "\n" << run.err;
    }
    EXPECT_EQ(fs::file_size(page + ".html"), 8192u);
    // What reached the file, not what the filter handed to its buffer.
    std::string held = ReadFile(page + ".html");
    int wholeRows = -1;
    for (std::size_t at = held.find("</tr>"); at != std::string::npos; at = held.find("</tr>", at + 5)) ++wholeRows;
    EXPECT_NE(
        run.err.find("it holds 8192 bytes (" + std::to_string(wholeRows) + " whole data rows), what reached the file"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("written before it"), std::string::npos) << run.err;
}

// Standard error into a pipe nobody reads any more (`tabulor-host ... 2>&1 | true`): the
// host's lines are lost, but the host is not killed by SIGPIPE and the page is whole.
TEST_F(HostRun, AClosedPipeOnStandardErrorDoesNotKillTheHost) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);
    std::string page = (dir_ / "page").string();
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        execl(TABULOR_HOST_PATH, TABULOR_HOST_PATH, "--scope", "all", "-o", page.c_str(), kSample.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(DataRows(ReadFile(page + ".html")), 48);
}

// A view whose one formula column is a text literal of `letters` characters: its text as
// the core shows it back is two longer (the quotes).
void WriteLongFormula(const fs::path& path, std::size_t letters) {
    std::ofstream file(path);
    file << "{\"view\": {\"columns\": [{\"title\": \"Name\", \"item\": \"Name\"}, {\"title\": \"Long\", \"formula\": "
            "\"\\\""
         << std::string(letters, 'a') << "\\\"\"}]}, \"notes\": [{\"id\": 4, \"items\": {\"Name\": \"Ada\"}}]}";
}

// The filter's field holds 10,128 bytes with the terminating NUL: a formula of 10,127
// characters goes through, one of 10,128 is named with the reason.
TEST_F(HostRun, AFormulaTooLongForTheFilterIsNamedWithTheReason) {
    WriteLongFormula(dir_ / "fits.json", 10125);
    WriteLongFormula(dir_ / "long.json", 10126);
    ProcessResult fits = RunProgram(TABULOR_HOST_PATH,
                                    {"--scope", "all", "-o", (dir_ / "fits").string(), (dir_ / "fits.json").string()});
    EXPECT_EQ(fits.exitStatus, 0) << fits.err;
    EXPECT_NE(ReadFile(dir_ / "fits.html").find(std::string(10125, 'a')), std::string::npos);
    ProcessResult run = RunProgram(TABULOR_HOST_PATH,
                                   {"--scope", "all", "-o", (dir_ / "long").string(), (dir_ / "long.json").string()});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    for (const char* text :
         {"ERR_FORMULA_SYNTAX",
          "it stopped at document 0x4 (4), column 2 \"Long\", in its formula: Unable to decompile formula.\\n",
          "the column's formula is 10,128 characters long as the core shows it back, and the filter takes at most "
          "10,127"}) {
        EXPECT_NE(run.err.find(text), std::string::npos) << "missing: " << text << "\n" << run.err;
    }
}

// The system's reason when the folder may not be written to. Root writes anywhere, so this
// runs only for another user.
TEST_F(HostRun, AFolderThatCannotBeWrittenToIsNamedWithTheSystemsReason) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root is not refused by file permissions";
    }
    fs::create_directories(dir_ / "locked");
    chmod((dir_ / "locked").c_str(), 0555);
    ProcessResult run =
        RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "locked/page").string(), kSample});
    chmod((dir_ / "locked").c_str(), 0755);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    std::string want = "cannot be created: Permission denied (creating a file in " + (dir_ / "locked").string() + ")";
    EXPECT_NE(run.err.find(want), std::string::npos) << run.err;
}

}  // namespace
