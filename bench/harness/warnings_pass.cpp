// The warnings pass of the load, timed in one process.
#include "warnings_pass.h"

#include <cstdio>

#include "clock.h"
#include "notescore/description.h"
#include "notescore/description_warnings.h"

namespace bench {

namespace {

// As the host prints them.
constexpr std::size_t kLinesPerKind = 10;

}  // namespace

WarningsPassResult RunWarningsPass(const std::string& description) {
    WarningsPassResult result;
    notescore::LoadedDescription loaded;
    notescore::DescriptionError error;
    double start = Now();
    if (!notescore::LoadDescriptionFile(description, loaded, &error)) {
        result.why = error.ToString();
        return result;
    }
    result.loadSeconds = Now() - start;
    // The clock starts again before the index is built, so passSeconds covers both the index and
    // the warnings, and unloading falls outside both times.
    start = Now();
    notescore::ItemNameIndex names(loaded.database);
    // Only the number of lines is kept; the texts are dropped.
    result.lines = notescore::DescriptionWarnings(loaded, names, kLinesPerKind).size();
    result.passSeconds = Now() - start;
    notescore::UnloadDescription(loaded);
    result.ok = true;
    return result;
}

std::string WarningsPassText(const WarningsPassResult& r) {
    char text[128];
    std::snprintf(text, sizeof text, "load=%.9f pass=%.9f lines=%zu\n", r.loadSeconds, r.passSeconds, r.lines);
    return text;
}

WarningsPassResult ParseWarningsPassText(const std::string& text) {
    WarningsPassResult r;
    // sscanf returns how many figures it converted, and ok needs all three: "load=1.5 pass=0.2"
    // gives 2 and is refused. The text must begin with "load=", since the pattern is matched from
    // its start.
    r.ok = std::sscanf(text.c_str(), "load=%lf pass=%lf lines=%zu", &r.loadSeconds, &r.passSeconds, &r.lines) == 3;
    if (!r.ok) {
        r.why = "no figures in: " + text;
    }
    return r;
}

}  // namespace bench
