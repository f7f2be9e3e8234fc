// The page file seen from outside: the system's reason a file cannot be created, and what
// a run left in it.
#include "page_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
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

}  // namespace

std::string WhyPageCannotBeCreated(const std::string& path) {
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

std::uintmax_t PageSnapshot::Bytes() const {
    std::error_code error;
    std::uintmax_t bytes = fs::file_size(path_, error);
    return error ? 0 : bytes;
}

}  // namespace host
