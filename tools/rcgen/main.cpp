// rcgen: turns a preprocessed resource script into the C++ data of the native build's
// resources, so that the native library carries the same dialogs, strings, pictures and
// version as the Windows DLL, read from the same script.
//
//   rcgen -o resources.cpp [--listing expected.txt] [-I dir]... script.rc.i
//
// --listing also writes the lines windres prints when it decompiles the same resources
// from the Windows DLL, for the check of the DLL's form.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "cpp_emitter.h"
#include "listing_emitter.h"
#include "rc_lexer.h"
#include "rc_parser.h"

namespace {

int Usage() {
    std::cerr << "usage: rcgen -o output.cpp [--listing expected.txt] [-I dir]... preprocessed-script\n";
    return 2;
}

// Writes only on change, so that an unchanged script does not rebuild the library.
bool WriteIfChanged(const std::string& path, const std::string& content) {
    std::ifstream old(path, std::ios::binary);
    std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (old && previous == content) {
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
        std::cerr << "rcgen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::string listing;
    std::string input;
    rcgen::ParseOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--listing" && i + 1 < argc) {
            listing = argv[++i];
        } else if (arg == "-I" && i + 1 < argc) {
            options.searchDirs.emplace_back(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty() || input.empty()) {
        return Usage();
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "rcgen: cannot read " << input << "\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string generated;
    std::string expected;
    try {
        rcgen::Script script = rcgen::Parse(rcgen::Tokenize(text, input), options);
        generated = rcgen::EmitCpp(script, input);
        expected = rcgen::EmitWindresListing(script);
    } catch (const rcgen::Error& error) {
        std::cerr << "rcgen: " << error.what() << "\n";
        return 1;
    }
    if (!WriteIfChanged(output, generated) || (!listing.empty() && !WriteIfChanged(listing, expected))) {
        return 1;
    }
    return 0;
}
