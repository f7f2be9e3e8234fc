// The host's command line.
#pragma once

#include <string>
#include <vector>

namespace host {

enum class ScopeAnswer { Unset, All, Selected };

struct Options {
    std::string description;  // the database description file
    std::string output;       // the file name handed to the filter ("" = from the description)
    std::string filter;       // the filter module ("" = beside the host)
    std::string drive;        // Windows: the driver script that answers the dialogs ("" = none)
    ScopeAnswer scope = ScopeAnswer::Unset;
    bool cancel = false;
    bool warnings = true;  // say what in the description looks like a mistake
    bool help = false;
    bool version = false;
};

// Parses argv; false with a reason for the user when the command line is wrong.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// The text --help prints.
std::string HelpText(const std::string& program);

// The name the filter gets: the --output name, or the description's base name in the current
// folder, in both cases without a final ".html", which the filter appends itself.
std::string FileNameForFilter(const Options& options);

}  // namespace host
