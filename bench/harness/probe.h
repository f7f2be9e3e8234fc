// Inside one process, as the host does it: load a description, lay out the view, load the
// filter, answer its dialogs (All documents) and call ExportView. The load and the export
// are timed apart, so the export can be compared alone; then the database is dropped and the
// description loaded once more.
#pragma once

#include <string>

namespace bench {

struct ProbeResult {
    bool ok = false;
    std::string why;
    double loadSeconds = 0;
    double exportSeconds = 0;
    double unloadSeconds = 0;  // dropping the database afterwards
    // The same description loaded again right after, into memory the process has just given
    // back: the reader's own rate. The first load also pays for memory new to the process,
    // which a virtual machine may have to fetch from its host page by page.
    double reloadSeconds = 0;
    double databaseMiB = 0;  // memory the loaded database holds once the load is over
    long fileBytes = 0;      // the description's size
};

ProbeResult RunProbe(const std::string& description, const std::string& pageBase, const std::string& filterPath);

// "key=value" lines, and back.
std::string ProbeText(const ProbeResult& result);
ProbeResult ParseProbeText(const std::string& text);

}  // namespace bench
