// Reads the statements of a preprocessed resource script into a Script: LANGUAGE,
// DIALOG and DIALOGEX with CONTROL statements, STRINGTABLE, BITMAP and VERSIONINFO. Other
// statements are refused with the line they stand on, so that nothing of the script is
// silently left out of the native build.
#pragma once

#include <string>
#include <vector>

#include "rc_lexer.h"
#include "rc_model.h"

namespace rcgen {

struct ParseOptions {
    // Folders searched, in order, for the files BITMAP statements name (after the folder of
    // the file the statement stands in).
    std::vector<std::string> searchDirs;
};

Script Parse(const std::vector<Token>& tokens, const ParseOptions& options);

}  // namespace rcgen
