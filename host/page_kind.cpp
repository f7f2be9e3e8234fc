// The page's name judged before the export: the filter opens its page for reading and
// writing ("w+"), which a FIFO turns into a pipe the process reads itself. With no other
// reader the page would vanish when it closes, and a page larger than the pipe holds would
// wait for ever for room; with a reader that leaves, the rest would wait just as long. So
// the host refuses what is not a file or a device before the filter runs, and says how to
// get the page into a pipe instead.
#include "page_kind.h"

#include <algorithm>
#include <cctype>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace host {
namespace {

#if defined(_WIN32)
constexpr const char kPipeAdvice[] =
    "write the page to a file and pipe it afterwards (tabulor-host -o page ... && type page.html | ...)";
#else
constexpr const char kPipeAdvice[] =
    "write the page to a file and pipe it afterwards (tabulor-host -o page ... && cat page.html | ...)";
#endif

#if defined(_WIN32)
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsPortName(const std::string& base) {
    if (base == "AUX" || base == "PRN") {
        return true;
    }
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

// The device a name stands for, as Windows reads it: the part of the last name before
// its first dot, without trailing spaces or a colon, names a device in any folder.
PageJudgement JudgeDeviceName(const std::string& base) {
    if (base == "NUL") {
        return {PageKind::Device, ""};
    }
    if (base == "CON" || base == "CONIN$" || base == "CONOUT$") {
        return {PageKind::Refused,
                "it is the console, which cannot be opened for reading and writing as the filter opens its page; "
                "write the page to a file and show it afterwards (type page.html)"};
    }
    if (IsPortName(base)) {
        return {PageKind::Refused,
                "it is the port " + base +
                    ": the page would go to the device at its other end, which the host cannot see, and a port "
                    "may wait for that device for ever; write the page to a file and copy it to the port "
                    "afterwards (copy /b page.html " +
                    base + ")"};
    }
    return {PageKind::File, ""};
}
#endif

}  // namespace

PageJudgement JudgePage(const std::string& path) {
#if defined(_WIN32)
    std::string name = path;
    std::replace(name.begin(), name.end(), '/', '\\');
    const std::string upper = Upper(name);
    // The device namespace: \\.\pipe\NAME is a named pipe, \\.\NAME a device, taken literally.
    if (upper.compare(0, 4, "\\\\.\\") == 0 || upper.compare(0, 4, "\\\\?\\") == 0) {
        std::string rest = upper.substr(4);
        if (rest.compare(0, 5, "PIPE\\") == 0) {
            return {PageKind::Refused,
                    std::string("it is a named pipe: the host could not tell what its reader got, and a reader "
                                "that stops reading leaves the export waiting for ever; ") +
                        kPipeAdvice};
        }
        if (upper[2] == '.' && !(rest.size() >= 2 && rest[1] == ':')) {
            return {PageKind::Refused, "it names the device " + name.substr(4, name.find('\\', 4) - 4) +
                                           ", not a file; write the page to a file"};
        }
        return {PageKind::File, ""};  // \\?\C:\... and \\.\C:\... name a file, taken as they stand
    }
    std::size_t slash = upper.find_last_of("\\:");
    std::string last = slash == std::string::npos ? upper : upper.substr(slash + 1);
    std::string base = last.substr(0, last.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    return JudgeDeviceName(base);
#else
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return {PageKind::File, ""};
    }
    if (S_ISFIFO(info.st_mode)) {
        return {PageKind::Refused,
                std::string("it is a FIFO: the filter opens its page for reading and writing, so the export would "
                            "read its own pipe, and with no other reader the page would be lost; a page larger "
                            "than the pipe holds, or a reader that stops reading, would leave the export waiting "
                            "for ever; ") +
                    kPipeAdvice};
    }
    if (S_ISSOCK(info.st_mode)) {
        return {PageKind::Refused, std::string("it is a socket, which cannot be opened as a file; ") + kPipeAdvice};
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return {PageKind::Device, ""};
    }
    return {PageKind::File, ""};
#endif
}

}  // namespace host
