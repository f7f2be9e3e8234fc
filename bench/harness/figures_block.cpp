// Finding the markers in the file and putting the new block between them.
#include "figures_block.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace bench {

// FindBlock looks for this text exactly. If it is changed here, files that carry the old marker
// are refused until their marker line is changed too.
const char kFiguresBegin[] = "<!-- bench figures: written by `scripts/bench --markdown README.md`, not by hand -->";
const char kFiguresEnd[] = "<!-- bench figures end -->";

namespace {

// Where the block starts (after the begin marker's line) and ends (the end marker's line).
bool FindBlock(const std::string& text, std::size_t& from, std::size_t& to, std::string& why) {
    // The line feed is part of the search, so a marker followed by a carriage return, or an end
    // marker on a last line with no line feed, is not found.
    const std::string begin = std::string(kFiguresBegin) + "\n";
    const std::string end = std::string(kFiguresEnd) + "\n";
    std::size_t at = text.find(begin);
    std::size_t stop = text.find(end);
    // The end marker may follow the begin line directly, which is an empty block. A second copy of
    // either marker is refused, because it would be unclear which text to replace.
    if (at == std::string::npos || stop == std::string::npos || stop < at + begin.size() ||
        text.find(begin, at + 1) != std::string::npos || text.find(end, stop + 1) != std::string::npos) {
        why = std::string("it does not hold the marker lines \"") + kFiguresBegin + "\" and \"" + kFiguresEnd +
              "\", once each and in that order; put them where the figures go";
        return false;
    }
    // The range leaves out both marker lines, so they survive the replacement and the next run
    // finds them again.
    from = at + begin.size();
    to = stop;
    return true;
}

// Opened in binary, so line endings outside the block are written back just as they were read.
bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "it cannot be read";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

}  // namespace

std::string MachineDescription() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    std::string model;
    // Linux repeats the model for each processor, so the first one found ends the loop. From
    // "model name : X" only "X" is kept. If the file is missing or names no model, the description
    // is the processor count alone.
    while (model.empty() && std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
            model = line.substr(line.find(':') + 1);
            model.erase(0, model.find_first_not_of(" \t"));
        }
    }
    std::string text = std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " processors";
    return model.empty() ? text : text + ", " + model;
}

bool CheckFiguresBlock(const std::string& path, std::string& why) {
    std::string text;
    std::size_t from = 0, to = 0;
    return ReadWhole(path, text, why) && FindBlock(text, from, to, why);
}

// The file is read and searched afresh and not taken from an earlier check, as it may have been
// edited during a long run.
bool WriteFiguresBlock(const std::string& path, const std::string& block, std::string& why) {
    std::string text;
    std::size_t from = 0, to = 0;
    if (!ReadWhole(path, text, why) || !FindBlock(text, from, to, why)) {
        return false;
    }
    text.replace(from, to - from, block);
    // Written beside the file and renamed over it, so a failed write leaves the file whole.
    const std::string temporary = path + ".bench-new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the stream, so a disk that fills up at the last moment is
    // caught and the original is not replaced.
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // A failed attempt leaves no temporary file beside the original.
        std::remove(temporary.c_str());
        why = "it cannot be written";
        return false;
    }
    return true;
}

}  // namespace bench
