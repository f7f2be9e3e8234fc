// The page file seen from outside: the system's reason a file cannot be created, and what
// a run left in it.
#include "page_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "page_pieces.h"
#include "page_kind.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {
namespace fs = std::filesystem;

namespace {

// The file's last write time in the system's finest unit. On Windows the C++ library's
// last_write_time keeps whole seconds, so a page written again within the second, at the
// same size, would look like the page that was there; the file's own time has 100 ns.
std::int64_t LastWriteTime(const std::string& path) {
#if defined(_WIN32)
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
#else
    std::error_code error;
    return static_cast<std::int64_t>(fs::last_write_time(path, error).time_since_epoch().count());
#endif
}

#if !defined(_WIN32)
// The system's reason for a name it cannot even look up: a loop of symbolic links, a name
// too long, a part of the path that is not a folder; for a symbolic link to nothing, why its
// target cannot be created. Empty when the name can be looked up.
std::string WhyNameCannotBeFollowed(const std::string& path, int links) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return "";
    }
    if (errno != ENOENT) {
        return std::strerror(errno);
    }
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || links >= 8) {
        return "";
    }
    std::error_code error;
    fs::path target = fs::read_symlink(path, error);
    if (error) {
        return "";
    }
    fs::path resolved = target.is_absolute() ? target : fs::path(path).parent_path() / target;
    return "it is a symbolic link to " + target.string() +
           ", which cannot be created: " + WhyPageCannotBeCreated(resolved.string(), links + 1);
}
#endif

}  // namespace

std::string WhyPageCannotBeCreated(const std::string& path, int links) {
#if !defined(_WIN32)
    std::string unfollowable = WhyNameCannotBeFollowed(path, links);
    if (!unfollowable.empty()) {
        return unfollowable;
    }
#else
    (void)links;
#endif
    std::error_code error;
    fs::path page(path);
    fs::file_status status = fs::status(page, error);
    if (fs::is_directory(status)) {
        return "it is a folder";
    }
    fs::path folder = page.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    if (!fs::exists(status)) {
        fs::file_status folderStatus = fs::status(folder, error);
        if (!fs::exists(folderStatus)) {
            return "no such folder: " + folder.string();
        }
        if (!fs::is_directory(folderStatus)) {
            return folder.string() + " is not a folder";
        }
    }
#if !defined(_WIN32)
    // The system's own reason (permission denied, a read-only file system, ...).
    int access_result = fs::exists(status) ? access(path.c_str(), W_OK) : access(folder.c_str(), W_OK | X_OK);
    if (access_result != 0) {
        std::string reason = std::strerror(errno);
        return fs::exists(status) ? reason : reason + " (creating a file in " + folder.string() + ")";
    }
#endif
    return "the system refused to create it";
}

PageSnapshot::PageSnapshot(std::string path) : path_(std::move(path)) {
    std::error_code error;
    existed_ = fs::is_regular_file(path_, error);
    if (existed_) {
        time_ = LastWriteTime(path_);
        size_ = fs::file_size(path_, error);
    }
}

bool PageSnapshot::WrittenSince() const {
    std::error_code error;
    if (!fs::is_regular_file(path_, error)) {
        return false;
    }
    // The filter truncates the file it opens, so a page of this run differs in time or size.
    return !existed_ || LastWriteTime(path_) != time_ || fs::file_size(path_, error) != size_;
}

bool PageSnapshot::NotAFile() const {
    return JudgePage(path_).kind == PageKind::Device;
}

long PageSnapshot::WholeDataRows() const {
    std::ifstream file(path_, std::ios::binary);
    if (!file) {
        return -1;
    }
    // Escaped document text never holds a row's end, so each one ends a whole row; the
    // first ends the title row.
    static constexpr char kRowEnd[] = PAGE_ROW_END;
    constexpr std::size_t kRowEndBytes = sizeof kRowEnd - 1;
    long rows = 0;
    std::string carry;
    char block[1 << 16];
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        std::string text = carry + std::string(block, static_cast<std::size_t>(file.gcount()));
        for (std::size_t at = text.find(kRowEnd); at != std::string::npos; at = text.find(kRowEnd, at + kRowEndBytes)) {
            ++rows;
        }
        carry = text.size() >= kRowEndBytes ? text.substr(text.size() - (kRowEndBytes - 1)) : text;
    }
    return rows > 0 ? rows - 1 : 0;
}

std::uintmax_t PageSnapshot::Bytes() const {
    std::error_code error;
    std::uintmax_t bytes = fs::file_size(path_, error);
    return error ? 0 : bytes;
}

}  // namespace host
