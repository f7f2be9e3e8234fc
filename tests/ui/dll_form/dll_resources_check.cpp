// Compares the resources of a PE DLL with a resource file, resource by resource: every
// (type, name, language) of the file is in the DLL with the same bytes, and the DLL has no
// other. The DLL's resource tree is read straight from its .rsrc data, the file with the
// headless layer's reader, which checks it as the native build's loader does.
//
//   dll_resources_check tabulor.res tabulor.dll
//
// Exit status 0 when they match; 1 with each difference on standard error; 2 when a file
// cannot be read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "win32emu/resource_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
// (type, name, language), types and names as ResourceId::Describe gives them.
using Key = std::tuple<std::string, std::string, uint16_t>;

// Throws only when the file can't be opened; an empty file gives an empty vector, which the
// readers of its contents then have to reject.
Bytes ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("cannot open ") + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string KeyText(const Key& key) {
    return "type " + std::get<0>(key) + ", name " + std::get<1>(key) + ", language " + std::to_string(std::get<2>(key));
}

// The resources of a PE image: its resource directory's three levels (type, name,
// language) down to the data entries, every offset checked against the file.
class PeResources {
public:
    // Follows the headers to the resource section and fills found_ through Walk, so the object is
    // complete once constructed, or a runtime_error leaves it. The section fields must be set
    // before FileOffsetOf is called, and rsrc_ before Walk.
    explicit PeResources(const Bytes& image) : image_(image) {
        if (U16(0) != 0x5A4D) {
            Fail("no MZ header");
        }
        uint32_t pe = U32(0x3C);
        if (U32(pe) != 0x00004550) {
            Fail("no PE signature");
        }
        uint16_t sections = U16(pe + 6);
        uint16_t optionalSize = U16(pe + 20);
        // The optional header follows the 4-byte signature and the 20-byte file header, hence 24.
        uint32_t optional = pe + 24;
        if (U16(optional) != 0x10B) {
            Fail("not a PE32 image");
        }
        // The resource directory has index 2 in the table of data directories, so the table must
        // hold at least three entries.
        if (U32(optional + 92) < 3) {
            Fail("no resource directory entry");
        }
        // The table starts 96 bytes into a PE32 optional header and each entry takes 8 bytes, so
        // the address of the resources is at 96 + 16 = 112.
        rsrcRva_ = U32(optional + 96 + 2 * 8);
        // The section table starts where the optional header ends, and the file itself gives that
        // header's size.
        sectionTable_ = optional + optionalSize;
        sectionCount_ = sections;
        if (rsrcRva_ == 0) {
            return;  // no resources at all
        }
        rsrc_ = FileOffsetOf(rsrcRva_);
        Walk(0, 0, {});
    }

    // Empty when the image has no resources; main then reports every expected one as missing.
    const std::map<Key, Bytes>& Found() const { return found_; }

private:
    [[noreturn]] static void Fail(const std::string& why) { throw std::runtime_error("the DLL: " + why); }
    // The sum is taken in 64 bits, so offsets built from 32-bit fields can't wrap around and pass
    // the check.
    void Need(uint64_t at, uint64_t count) const {
        if (at + count > image_.size()) {
            Fail("an offset points past the end of the file");
        }
    }
    uint16_t U16(uint64_t at) const {
        Need(at, 2);
        return static_cast<uint16_t>(image_[at] | (image_[at + 1] << 8));
    }
    uint32_t U32(uint64_t at) const {
        Need(at, 4);
        return static_cast<uint32_t>(U16(at)) | (static_cast<uint32_t>(U16(at + 2)) << 16);
    }

    // Turns an address in the loaded image into an offset in the file, through the section that
    // holds it. With a section at address 0x3000 whose raw data starts at 0x1200, 0x3010 becomes
    // 0x1200 + 0x10 = 0x1210.
    uint64_t FileOffsetOf(uint32_t rva) const {
        for (uint32_t i = 0; i < sectionCount_; ++i) {
            uint64_t header = sectionTable_ + 40ull * i;
            uint32_t virtualSize = U32(header + 8);
            uint32_t address = U32(header + 12);
            uint32_t rawSize = U32(header + 16);
            uint32_t raw = U32(header + 20);
            // The first comparison keeps the unsigned subtraction from wrapping for an address
            // below the section.
            if (rva >= address && rva - address < std::max(virtualSize, rawSize)) {
                return static_cast<uint64_t>(raw) + (rva - address);
            }
        }
        Fail("an address lies in no section");
    }

    // With the high bit clear the entry is a numeric id, given in decimal; with it set, the other
    // 31 bits lead to a counted UTF-16 string. Both forms must read as Describe writes them, or
    // main's keys would not match.
    std::string NameAt(uint32_t entryName) const {
        if ((entryName & 0x80000000u) == 0) {
            return std::to_string(entryName & 0xFFFFu);
        }
        uint64_t at = rsrc_ + (entryName & 0x7FFFFFFFu);
        win32emu::ResourceId id;
        uint16_t length = U16(at);
        for (uint16_t i = 0; i < length; ++i) {
            id.name.push_back(static_cast<char16_t>(U16(at + 2 + 2ull * i)));
        }
        return id.Describe();
    }

    // level 0: types, 1: names, 2: languages.
    void Walk(uint32_t directory, int level, std::vector<std::string> path) {
        if (level > 2) {
            Fail("the resource tree is deeper than type, name and language");
        }
        uint64_t at = rsrc_ + directory;
        // Named entries and numeric ones are counted separately but lie in one array, after the
        // 16-byte directory header.
        uint32_t entries = static_cast<uint32_t>(U16(at + 12)) + U16(at + 14);
        for (uint32_t i = 0; i < entries; ++i) {
            uint64_t entry = at + 16 + 8ull * i;
            uint32_t name = U32(entry);
            uint32_t target = U32(entry + 4);
            std::vector<std::string> here = path;
            here.push_back(NameAt(name));
            bool subdirectory = (target & 0x80000000u) != 0;
            if (level < 2) {
                if (!subdirectory) {
                    Fail("a data entry where a directory belongs");
                }
                // Like name offsets, this one counts from the start of the resource data, not from
                // the current directory.
                Walk(target & 0x7FFFFFFFu, level + 1, here);
                continue;
            }
            if (subdirectory) {
                Fail("a directory where a language's data entry belongs");
            }
            uint64_t leaf = rsrc_ + target;
            // Unlike the offsets in the tree, a data entry holds an image address, so it has to go
            // through the section table.
            uint64_t data = FileOffsetOf(U32(leaf));
            uint32_t size = U32(leaf + 4);
            // Must come before the copy below, whose iterators are not checked.
            Need(data, size);
            Key key{here[0], here[1], static_cast<uint16_t>(name & 0xFFFFu)};
            found_[key] = Bytes(image_.begin() + static_cast<std::ptrdiff_t>(data),
                                image_.begin() + static_cast<std::ptrdiff_t>(data + size));
        }
    }

    // Not a copy: the image must outlive this object.
    const Bytes& image_;
    uint32_t rsrcRva_ = 0;
    uint64_t rsrc_ = 0;
    uint64_t sectionTable_ = 0;
    uint32_t sectionCount_ = 0;
    std::map<Key, Bytes> found_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dll_resources_check RESOURCES.res MODULE.dll\n");
        return 2;
    }
    std::map<Key, Bytes> expected;
    std::map<Key, Bytes> actual;
    try {
        Bytes res = ReadWhole(argv[1]);
        std::string error;
        std::unique_ptr<win32emu::ResourceFile> file = win32emu::ResourceFile::Read(res.data(), res.size(), error);
        if (file == nullptr) {
            std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
            return 2;
        }
        for (const win32emu::ResourceRecord& record : file->Records()) {
            // The bytes are copied, so they remain after res and file go out of scope with the try
            // block.
            expected[Key{record.type.Describe(), record.name.Describe(), record.language}] =
                Bytes(record.data, record.data + record.size);
        }
        Bytes dll = ReadWhole(argv[2]);
        // Found returns a reference into a temporary; the assignment copies the map before the
        // temporary is destroyed.
        actual = PeResources(dll).Found();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 2;
    }
    int differences = 0;
    for (const auto& [key, bytes] : expected) {
        auto found = actual.find(key);
        if (found == actual.end()) {
            std::fprintf(stderr, "missing from the DLL: %s\n", KeyText(key).c_str());
            ++differences;
        } else if (found->second != bytes) {
            std::fprintf(stderr, "differs: %s: %zu bytes in the DLL, %zu in %s\n", KeyText(key).c_str(),
                         found->second.size(), bytes.size(), argv[1]);
            ++differences;
        }
    }
    // Looks only for keys the file lacks, since the loop above has already compared the shared
    // ones; no difference is counted twice.
    for (const auto& entry : actual) {
        if (expected.count(entry.first) == 0) {
            std::fprintf(stderr, "only in the DLL: %s\n", KeyText(entry.first).c_str());
            ++differences;
        }
    }
    if (differences != 0) {
        return 1;
    }
    std::printf("%zu resources, each equal byte for byte to %s\n", expected.size(), argv[1]);
    return 0;
}
