// Runs a program as a user would from a shell, and collects what it did: the exit status,
// standard output and standard error. Standard input is either a file or a terminal (a
// pseudo-terminal the test types into).
#pragma once

#include <string>
#include <vector>

namespace hosttest {

struct ProcessResult {
    int exitStatus = -1;  // -1: killed (by a signal, or after the time limit)
    int signal = 0;       // the signal that ended it (0: it exited)
    bool timedOut = false;
    bool terminalRestored = false;  // with a terminal: line editing and echo were on at the end
    std::string out;                // standard output (with a terminal: everything the terminal showed)
    std::string err;                // standard error (empty with a terminal: it goes to the terminal)
};

// Runs program with args; standard input from inputFile ("/dev/null" when empty). Kills it
// after timeoutSeconds.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& inputFile = "", int timeoutSeconds = 60);

// Runs program on a pseudo-terminal, typing each of keys (or sending the signal) once the
// program has shown the text that goes before it (waitFor) or after a pause when waitFor
// is empty.
struct TypedKeys {
    std::string waitFor;
    std::string keys;
    int signal = 0;   // sent instead of typing when nonzero
    int delayMs = 0;  // waits this long more, as a person who takes their time
};
struct TerminalSetup {
    unsigned short columns = 100;
    unsigned short rows = 40;
    std::string errFile;  // standard error into this file instead of the terminal
    int timeoutSeconds = 60;
};
ProcessResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<TypedKeys>& script, const TerminalSetup& setup = {});

// The whole contents of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

}  // namespace hosttest
