// A child run: fork and exec with the standard streams redirected, wait4 for its exit and
// its peak resident memory, the wall time taken around both.
#include "child_run.h"
#include "clock.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace bench {
namespace {

// RunChild redirects the streams after the fork, so the parent's own stay untouched, and wait4
// then gives the exit status and resource usage of that one child. With no output path, standard
// output goes to a temporary file read back after the exit, which cannot fill and stall the child
// as an unread pipe would.
void Redirect(int fd, const std::string& path, int flags) {
    int opened = open(path.c_str(), flags, 0644);
    if (opened >= 0) {
        dup2(opened, fd);
        close(opened);
    }
}

}  // namespace

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& outputPath, const std::string& errorPath) {
    ChildRun run;
    char captureName[] = "/tmp/tabulor-bench-out-XXXXXX";
    int capture = -1;
    if (outputPath.empty()) {
        capture = mkstemp(captureName);
        if (capture < 0) {
            return run;
        }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // execvp takes non-const pointers but does not write through them; they point into argv,
        // which outlives the call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
        Redirect(0, "/dev/null", O_RDONLY);
        if (capture >= 0) {
            dup2(capture, 1);
        } else {
            Redirect(1, outputPath, O_WRONLY | O_CREAT | O_TRUNC);
        }
        Redirect(2, errorPath.empty() ? "/dev/null" : errorPath, O_WRONLY | O_CREAT | O_TRUNC);
        execvp(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice. 127 is the shell's status for a command not found.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.seconds = Now() - start;
        run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (capture >= 0) {
        close(capture);
        run.out = ReadFile(captureName);
        unlink(captureName);
    }
    return run;
}

}  // namespace bench
