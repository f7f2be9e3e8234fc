// The page file the filter writes, as the host sees it from outside: why it could not be
// created, and whether this run wrote it and how many bytes it holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace host {

// Why the system refuses to create or truncate the file at path, in its own words where it
// has them: "no such folder: out/no", "it is a folder", "Permission denied", "Too many levels
// of symbolic links", ... (links: the symbolic links followed to reach path).
std::string WhyPageCannotBeCreated(const std::string& path, int links = 0);

// The file before and after the export, to tell a page this run wrote from one an earlier
// run left.
class PageSnapshot {
public:
    explicit PageSnapshot(std::string path);
    // True when the file exists and is not the one that was there before.
    bool WrittenSince() const;
    // True when the path names a device (/dev/null, /dev/full, NUL): what the filter wrote
    // went to the device, and the host cannot see it.
    bool NotAFile() const;
    // Its size in bytes now (0 when it does not exist).
    std::uintmax_t Bytes() const;
    // The data rows it holds whole (read back; -1 when it cannot be read).
    long WholeDataRows() const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool existed_ = false;
    std::int64_t time_ = 0;  // its last write, as finely as the system keeps it
    std::uintmax_t size_ = 0;
};

}  // namespace host
