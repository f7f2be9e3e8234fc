// The bench's figures in a Markdown file (the README): a block between two marker lines that
// each run with --markdown replaces whole, so that the figures shown are never edited by hand.
#pragma once

#include <string>

namespace bench {

// The marker lines, each on a line of its own; what stands between them is the block.
extern const char kFiguresBegin[];
extern const char kFiguresEnd[];

// The machine as the block names it: "15 processors, AMD EPYC 7B13".
std::string MachineDescription();

// False, with why, when the file at path cannot be read or does not hold the two markers in
// order, once each. Checked before a run, so that a long run does not end in that failure.
bool CheckFiguresBlock(const std::string& path, std::string& why);

// Replaces what stands between the markers with block (which ends with a line feed); the
// rest of the file stays as it is. False, with why, as for the check or when the file
// cannot be written.
bool WriteFiguresBlock(const std::string& path, const std::string& block, std::string& why);

}  // namespace bench
