// The filter's messages as the host shows them, and the meaning of its statuses.
#include "messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "export_report.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "terminal.h"

namespace host {
namespace {

// The filter's own statuses are its message numbers; the core keeps clear of this range.
constexpr Status kFirstFilterMessage = 13184;
constexpr Status kLastFilterMessage = 13199;

std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}

// A message box on a terminal: the caption line, then the text with its line breaks.
void PrintBox(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    const std::string caption = " Message from the filter ";
    std::size_t width = caption.size() + 2;
    for (const std::string& line : lines) {
        width = std::max(width, line.size() + 2);
    }
    std::string rule(width, '-');
    std::fprintf(stderr, "+-%s%s+\n", caption.c_str(), std::string(width - caption.size() - 1, '-').c_str());
    for (const std::string& line : lines) {
        std::fprintf(stderr, "| %s%s |\n", line.c_str(), std::string(width - 2 - line.size(), ' ').c_str());
    }
    std::fprintf(stderr, "+%s+\n", rule.c_str());
}

bool g_messageLost = false;
int g_errnoAtMessage = 0;

void ShowMessage(const char* text) {
    std::string message = text != nullptr ? text : "";
    Shown().push_back(message);
    std::string oneLine = message;
    while (!oneLine.empty() && (oneLine.back() == '\n' || oneLine.back() == '\r')) {
        oneLine.pop_back();
    }
    // A person at a terminal gets the message box; a log gets one line it can search.
    if (ErrorIsTerminal()) {
        PrintBox(message);
    } else {
        std::fprintf(stderr, "tabulor-host: message from the filter: %s\n", oneLine.c_str());
    }
    std::fflush(stderr);
}

}  // namespace

// Called by the filter, which cannot catch: memory that runs out here still shows the
// text, as it is, and the run's verdict learns of it.
void NOTESAPI ShowFilterMessage(const char* text, uint32_t /*reserved*/) {
    g_errnoAtMessage = errno;
    try {
        ShowMessage(text);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tabulor-host: message from the filter: %s\n", text != nullptr ? text : "");
        g_messageLost = true;
    }
}

std::vector<std::string> TakeShownMessages() {
    std::vector<std::string> shown;
    shown.swap(Shown());
    return shown;
}

int ErrnoAtLastMessage() {
    return g_errnoAtMessage;
}

bool MessageLostForMemory() {
    return std::exchange(g_messageLost, false);
}

std::string DescribeStatus(Status status, uint32_t moduleToken) {
    std::string number = std::to_string(status);
    if (status >= kFirstFilterMessage && status <= kLastFilterMessage) {
        char text[256];
        uint16_t length = OSLoadString(moduleToken, status, text, sizeof text - 1);
        if (length == 0) {
            const char* meaning = FilterStatusMeaning(status);
            return number + (meaning != nullptr
                                 ? " (" + std::string(meaning) + "; the filter's string table lacks its text)"
                                 : std::string(" (a message number of the filter that its string table lacks)"));
        }
        return number + " (" + std::string(text, length) + ")";
    }
    const char* name = notescore::StatusName(status);
    const char* text = notescore::StatusText(status);
    if (name == nullptr) {
        return number + " (a status the Notes core does not define)";
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(status));
    return number + " = " + hex + " " + name + " (" + (text != nullptr ? text : "") + ")";
}

}  // namespace host
