// Running a program under a pipe or a pseudo-terminal, with a time limit, and collecting
// what it wrote and how it exited.
#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace hosttest {
namespace {

using Clock = std::chrono::steady_clock;

// The vector holds pointers into program and args, not copies, so both must stay alive and
// unchanged while it is used. Program "/bin/ls" with args {"-l"} gives "/bin/ls", "-l", nullptr.
std::vector<char*> ArgVector(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Waits for the child until the deadline; kills it then.
void Reap(pid_t child, Clock::time_point deadline, ProcessResult& result) {
    int status = 0;
    for (;;) {
        // WNOHANG makes the call return 0 while the child runs, so the clock can be checked.
        // Asking before that check lets a child that has already ended keep its own status, even
        // past the deadline.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            // This wait may block, since SIGKILL cannot be caught; it also collects the child, so
            // no zombie stays behind.
            waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        usleep(10000);
    }
    // Exit code 3 gives exitStatus 3 and signal 0; death by SIGINT gives -1 and 2.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

// Output goes to two temporary files, so the child cannot block on a full pipe while the parent
// only waits in Reap.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& inputFile,
                         int timeoutSeconds) {
    char outName[] = "/tmp/hosttest-out-XXXXXX";
    char errName[] = "/tmp/hosttest-err-XXXXXX";
    // mkstemp replaces the X's in place; outName then holds the real path, needed below for
    // reading and unlinking.
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    std::vector<char*> argv = ArgVector(program, args);
    std::string input = inputFile.empty() ? "/dev/null" : inputFile;
    ProcessResult result;
    pid_t child = fork();
    if (child == 0) {
        int inFd = open(input.c_str(), O_RDONLY);
        dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, which exit would run and flush a second time.
        _exit(127);
    }
    Reap(child, Clock::now() + std::chrono::seconds(timeoutSeconds), result);
    close(outFd);
    close(errFd);
    // Read by name, not through outFd: the child shares that descriptor's offset, which its
    // writing has moved.
    result.out = ReadWholeFile(outName);
    result.err = ReadWholeFile(errName);
    unlink(outName);
    unlink(errName);
    return result;
}

ProcessResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<TypedKeys>& script, const TerminalSetup& setup) {
    std::vector<char*> argv = ArgVector(program, args);
    ProcessResult result;
    int master = -1;
    winsize size{};
    size.ws_row = setup.rows;
    size.ws_col = setup.columns;
    // The child gets the terminal as its standard input, output and error, with the size already
    // set when the program starts.
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (!setup.errFile.empty()) {
            int errFd = open(setup.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(errFd, STDERR_FILENO);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    auto deadline = Clock::now() + std::chrono::seconds(setup.timeoutSeconds);
    std::size_t next = 0;
    std::size_t seenUpTo = 0;  // the screen text already matched by an earlier step
    auto pauseStart = Clock::now();
    bool open = true;
    while (open && Clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        // The 20 ms limit keeps the loop turning while the program is silent, so pauses and the
        // deadline are still noticed.
        if (poll(&p, 1, 20) > 0) {
            char buffer[4096];
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) {
                open = false;  // the child closed the terminal: it has ended
            } else {
                result.out.append(buffer, static_cast<std::size_t>(got));
            }
        }
        if (next < script.size()) {
            const TypedKeys& step = script[next];
            bool ready = false;
            if (step.waitFor.empty()) {
                // The pause counts from the previous step, or from the start for the first one,
                // not from the last output.
                ready = Clock::now() - pauseStart > std::chrono::milliseconds(300);
            } else {
                // Searching the collected output finds text split across two reads. Starting at
                // seenUpTo keeps one occurrence from answering two steps: "OK" found at 10 makes
                // the next search start at 12.
                std::size_t at = result.out.find(step.waitFor, seenUpTo);
                if (at != std::string::npos) {
                    seenUpTo = at + step.waitFor.size();
                    ready = true;
                }
            }
            if (ready) {
                usleep(50000 + 1000 * static_cast<useconds_t>(step.delayMs));  // let the program reach its read
                if (step.signal != 0) {
                    kill(child, step.signal);
                } else if (write(master, step.keys.data(), step.keys.size()) < 0) {
                    open = false;
                }
                ++next;
                pauseStart = Clock::now();
            }
        }
    }
    // The same deadline covers the loop and this wait: a child still running when it passes is
    // killed here.
    Reap(child, deadline, result);
    // The terminal's settings outlive the program on the master side.
    termios settings{};
    if (tcgetattr(master, &settings) == 0) {
        result.terminalRestored = (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0;
    }
    close(master);
    return result;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // For an empty file this sets failbit on text, yet str() still returns "".
    text << file.rdbuf();
    return text.str();
}

}  // namespace hosttest
