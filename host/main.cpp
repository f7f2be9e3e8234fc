// tabulor-host: the program that plays the client; all of it is in host::RunHost.
#include <string>
#include <vector>

#include "host_run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::RunHost("tabulor-host", args);
}
