// Reading a binary resource file (.res), the form the resource compiler writes and the
// Windows build links into the DLL, as Windows reads it:
//
// - the file is a sequence of records, each DWORD aligned: DataSize, HeaderSize, the type
//   and the name (0xFFFF and a number, or a NUL-terminated UTF-16 string, DWORD aligned
//   after), DataVersion, MemoryFlags, LanguageId, Version, Characteristics, then the data;
//   the first record is the empty one that marks a 32-bit resource file;
// - dialogs (DLGTEMPLATE and DLGTEMPLATEEX), string tables (blocks of 16 counted UTF-16
//   strings, block n holding the ids 16 (n - 1) to 16 n - 1), bitmaps (a packed bitmap) and
//   the version block are decoded when the file is read.
//
// A file that is malformed or cut short anywhere is refused as a whole, with what is wrong
// and the byte offset where it is: every length and offset is checked before it is followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "win32emu/resource_directory.h"

namespace win32emu {

// Resource types by number.
constexpr uint16_t kResourceBitmap = 2;
constexpr uint16_t kResourceDialog = 5;
constexpr uint16_t kResourceString = 6;
constexpr uint16_t kResourceVersion = 16;

// A resource's type or name: a number, or a UTF-16 name.
struct ResourceId {
    bool numbered = false;
    uint16_t number = 0;
    std::u16string name;

    static ResourceId Number(uint16_t number) {
        ResourceId id;
        id.numbered = true;
        id.number = number;
        return id;
    }
    bool operator==(const ResourceId& other) const {
        return numbered == other.numbered && (numbered ? number == other.number : name == other.name);
    }
    bool operator!=(const ResourceId& other) const { return !(*this == other); }
    // "104", or "\"NAME\"" for a name.
    std::string Describe() const;
};

// One record of the file. `data` points into the file's bytes.
struct ResourceRecord {
    ResourceId type;
    ResourceId name;
    uint32_t dataVersion = 0;
    uint16_t memoryFlags = 0;
    uint16_t language = 0;
    uint32_t version = 0;
    uint32_t characteristics = 0;
    std::size_t offset = 0;      // of the record's header in the file
    std::size_t dataOffset = 0;  // of its data
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// What is wrong with a resource file, and where.
class ResourceFormatError : public std::runtime_error {
public:
    ResourceFormatError(std::size_t offset, const std::string& why);
    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};

class ResourceFile {
public:
    // Reads every record and decodes every dialog, string block, bitmap and version. Null,
    // with the reason ("at byte N (0xN): what is wrong") in `error`, when the file is
    // malformed. The bytes must stay in place while the result is used.
    static std::unique_ptr<ResourceFile> Read(const uint8_t* bytes, std::size_t size, std::string& error);

    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    ~ResourceFile();

    // The records in file order, the leading empty one left out.
    const std::vector<ResourceRecord>& Records() const { return records_; }

    // The resource of a type and name as FindResource finds it: in the neutral language if
    // there is one, else in US English, else in the first language the file has it in.
    const ResourceRecord* Find(const ResourceId& type, const ResourceId& name) const;

    // The decoded resources: every numbered dialog, the strings, the bitmaps, the version.
    const Win32EmuResourceDirectory& Directory() const;

private:
    struct Decoded;
    ResourceFile();
    std::vector<ResourceRecord> records_;
    std::unique_ptr<Decoded> decoded_;
};

}  // namespace win32emu
