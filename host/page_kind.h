// What the name of the page is on this system before the filter opens it: a file (or
// nothing yet), a device that takes the page's bytes, or something the filter's page
// cannot be, with the reason and what to do instead.
#pragma once

#include <string>

namespace host {

enum class PageKind {
    File,     // a file, or nothing yet: the filter creates it
    Device,   // a device that takes what is written (/dev/null, /dev/full, NUL): nothing to read back
    Refused,  // a pipe, a socket, the console or a port: the export is not started
};

struct PageJudgement {
    PageKind kind = PageKind::File;
    std::string why;  // for Refused: what the name is, why the page cannot go there, what to do
};

// Judges the page's name (the name the user gave, with ".html") as the filter would open it.
PageJudgement JudgePage(const std::string& path);

}  // namespace host
