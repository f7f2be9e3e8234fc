// tabulor-host: the program that plays the client; all of it is in host::RunHost.
#include <new>
#include <string>
#include <vector>

#include "host_run.h"
#include "out_of_memory.h"

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return host::RunHost("tabulor-host", args);
    } catch (const std::bad_alloc&) {  // the argument list itself
        host::SetStepForMemoryReport("reading the command line");
        return host::ReportHostOutOfMemory();
    }
}
