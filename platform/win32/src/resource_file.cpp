// The records of a resource file, checked header by header, and the directory decoded from
// them. Nothing is read before its place in the file has been checked.
#include "win32emu/resource_file.h"

#include <algorithm>
#include <cstdio>

#include "byte_reader.h"
#include "resource_decoders.h"

namespace win32emu {
namespace {

using detail::ByteReader;

// DataSize, HeaderSize, a numbered type and name, and the 16 bytes of fixed fields.
constexpr std::size_t kSmallestHeader = 32;
// The two languages Find prefers, compared as whole 16-bit LANGIDs: another English such as 0x0809
// does not count as 0x0409.
constexpr uint16_t kLanguageNeutral = 0x0000;
constexpr uint16_t kLanguageUsEnglish = 0x0409;

// Gives the place in decimal and in hex, so that offset 36 reads "at byte 36 (0x24)". The longest
// text a 64-bit offset can make is 49 characters, which the buffer holds with its NUL.
std::string AtByte(std::size_t offset) {
    char text[64];
    std::snprintf(text, sizeof text, "at byte %zu (0x%zx)", offset, offset);
    return text;
}

// Reads the header of the record at `offset`, which must be below `size`, and checks that its data
// fits. The result points into `bytes` and owns nothing of it, so the file's bytes have to outlive
// the record. `index` counts from 1 and serves only the error texts.
ResourceRecord ReadRecord(const uint8_t* bytes, std::size_t size, std::size_t offset, std::size_t index) {
    ResourceRecord record;
    record.offset = offset;
    ByteReader in(bytes + offset, size - offset, offset, "record " + std::to_string(index));
    uint32_t dataSize = in.U32("the record's DataSize");
    uint32_t headerSize = in.U32("the record's HeaderSize");
    // This test has to come before `headerSize - 8` below, which would wrap round for a size under
    // 8. The smallest header is 8 bytes of sizes, 4 for a numbered type, 4 for a numbered name and
    // 16 of fixed fields.
    if (headerSize < kSmallestHeader || headerSize % 4 != 0) {
        in.FailAt(offset + 4, "HeaderSize " + std::to_string(headerSize) +
                                  " is not a whole number of DWORDs of at least " + std::to_string(kSmallestHeader));
    }
    if (headerSize > size - offset) {
        in.FailAt(offset + 4, "HeaderSize " + std::to_string(headerSize) + " runs past the end of the file (" +
                                  std::to_string(size - offset) + " bytes left)");
    }
    // A second reader, confined to the header's own bytes after the two sizes, keeps a long type
    // or name from running on into the record's data.
    ByteReader header(bytes + offset + 8, headerSize - 8, offset + 8, in.Context());
    // The position is taken before each field is read, so that an error about an empty name points
    // at the field's start and not past it.
    std::size_t typeAt = header.FileOffset();
    record.type = header.NameOrNumber("the record's type");
    std::size_t nameAt = header.FileOffset();
    record.name = header.NameOrNumber("the record's name");
    if (!record.type.numbered && record.type.name.empty()) {
        header.FailAt(typeAt, "the record's type is an empty name");
    }
    if (!record.name.numbered && record.name.name.empty()) {
        header.FailAt(nameAt, "the record's name is an empty name");
    }
    // From here on errors name the resource as well as the record's index, which is possible only
    // once type and name are known.
    header.SetContext(in.Context() + " (type " + record.type.Describe() + ", name " + record.name.Describe() + ")");
    header.AlignTo4("the padding after the name");
    record.dataVersion = header.U32("the record's DataVersion");
    record.memoryFlags = header.U16("the record's MemoryFlags");
    record.language = header.U16("the record's LanguageId");
    record.version = header.U32("the record's Version");
    record.characteristics = header.U32("the record's Characteristics");
    // The fields have to fill HeaderSize exactly. With a numbered type and name they take 32
    // bytes, so a HeaderSize of 36 is refused for the 4 bytes left over.
    if (!header.AtEnd()) {
        header.Fail("HeaderSize " + std::to_string(headerSize) + " leaves " + std::to_string(header.Remaining()) +
                    " bytes after the header's fields");
    }
    record.dataOffset = offset + headerSize;
    // Written as a subtraction because `dataOffset + dataSize` could overflow where size_t has 32
    // bits. `dataOffset` is at most `size` after the HeaderSize check, so the difference cannot go
    // below zero.
    if (dataSize > size - record.dataOffset) {
        in.FailAt(offset, header.Context() + ": DataSize " + std::to_string(dataSize) +
                              " runs past the end of the file (" + std::to_string(size - record.dataOffset) +
                              " bytes left after the header)");
    }
    record.data = bytes + record.dataOffset;
    record.size = dataSize;
    return record;
}

// True for a record without data whose type and name are both the number 0. Read demands it as the
// first record and does not store it; language and the other fixed fields are not looked at.
bool IsEmptyMarker(const ResourceRecord& record) {
    return record.size == 0 && record.type.numbered && record.type.number == 0 && record.name.numbered &&
           record.name.number == 0;
}

// Leaves the language out: two records that agree here are translations of one resource, and Read
// refuses them only if their languages match too.
bool SameResource(const ResourceRecord& a, const ResourceRecord& b) {
    return a.type == b.type && a.name == b.name;
}

}  // namespace

ResourceFormatError::ResourceFormatError(std::size_t offset, const std::string& why)
    : std::runtime_error(AtByte(offset) + ": " + why), offset_(offset) {}

std::string ResourceId::Describe() const {
    return numbered ? std::to_string(number) : "\"" + detail::Utf8Of(name) + "\"";
}

namespace detail {

// Converts UTF-16 to UTF-8 and never fails: half a surrogate pair becomes U+FFFD, so a damaged
// text still decodes.
std::string Utf8Of(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits of the code point above 0x10000. D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600; the extra step of `i` keeps the low half from being
            // read again as a lone one.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // The code point's size picks one to four bytes: the lead byte holds the top bits and each
        // following byte six more. U+00E9 becomes C3 A9, U+20AC becomes E2 82 AC and U+1F600
        // becomes F0 9F 98 80.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Describe(const char* kind, const ResourceRecord& record) {
    return std::string(kind) + " " + record.name.Describe();
}

}  // namespace detail

// Everything the directory points to. It lives as long as the ResourceFile, and the vectors must
// not grow once Read has put their addresses into `directory`.
struct ResourceFile::Decoded {
    detail::DecodedStore store;
    std::vector<Win32EmuDialogTemplate> dialogs;
    std::vector<Win32EmuString> strings;
    std::vector<Win32EmuBitmap> bitmaps;
    std::vector<Win32EmuVersionInfo> versions;
    Win32EmuResourceDirectory directory{};
};

// `decoded_` is set from the start, so Directory can follow it without a test; until Read fills it
// in, the directory is all zeros and null pointers.
ResourceFile::ResourceFile() : decoded_(std::make_unique<Decoded>()) {}
// Defaulted here and not in the class, because destroying `decoded_` needs the full definition of
// Decoded.
ResourceFile::~ResourceFile() = default;

const Win32EmuResourceDirectory& ResourceFile::Directory() const {
    return decoded_->directory;
}

// Picks one language of a resource: the neutral one wherever it stands, else US English, else the
// first in the file. Languages 0x0407, 0x0409 give 0x0409; 0x0407, 0x040C give 0x0407. Null if
// there is no such resource. The pointer leads into `records_` and holds only while that vector
// does not grow.
const ResourceRecord* ResourceFile::Find(const ResourceId& type, const ResourceId& name) const {
    const ResourceRecord* first = nullptr;
    const ResourceRecord* english = nullptr;
    for (const ResourceRecord& record : records_) {
        if (record.type != type || record.name != name) {
            continue;
        }
        if (record.language == kLanguageNeutral) {
            return &record;
        }
        if (record.language == kLanguageUsEnglish && english == nullptr) {
            english = &record;
        }
        if (first == nullptr) {
            first = &record;
        }
    }
    return english != nullptr ? english : first;
}

std::unique_ptr<ResourceFile> ResourceFile::Read(const uint8_t* bytes, std::size_t size, std::string& error) {
    std::unique_ptr<ResourceFile> file(new ResourceFile());
    try {
        if (size == 0 || bytes == nullptr) {
            throw ResourceFormatError(0, "the resource file is empty");
        }
        std::size_t offset = 0;
        for (std::size_t index = 1; offset < size; ++index) {
            ResourceRecord record = ReadRecord(bytes, size, offset, index);
            if (index == 1 && !IsEmptyMarker(record)) {
                throw ResourceFormatError(0,
                                          "not a 32-bit resource file: it does not open with the empty record "
                                          "(DataSize 0, type 0, name 0)");
            }
            offset = record.dataOffset + record.size;
            // Records start on DWORD boundaries; only the last may end without its padding.
            std::size_t padding = (4 - offset % 4) % 4;
            offset = std::min(size, offset + padding);
            if (index == 1) {
                continue;
            }
            for (const ResourceRecord& earlier : file->records_) {
                if (SameResource(earlier, record) && earlier.language == record.language) {
                    throw ResourceFormatError(record.offset,
                                              "record " + std::to_string(index) + ": type " + record.type.Describe() +
                                                  ", name " + record.name.Describe() + ", language " +
                                                  std::to_string(record.language) + " is already in the file at byte " +
                                                  std::to_string(earlier.offset));
                }
            }
            file->records_.push_back(record);
        }

        // Every resource of the types read here is decoded, whichever language it is in, so
        // that none is left unchecked; the directory lists the one Find chooses.
        Decoded& d = *file->decoded_;
        std::vector<Win32EmuString> strings;
        for (const ResourceRecord& record : file->records_) {
            if (!record.type.numbered) {
                continue;
            }
            bool chosen = file->Find(record.type, record.name) == &record && record.name.numbered;
            switch (record.type.number) {
                case kResourceDialog: {
                    Win32EmuDialogTemplate dialog = detail::DecodeDialog(record, d.store);
                    if (chosen) {
                        d.dialogs.push_back(dialog);
                    }
                    break;
                }
                case kResourceString: {
                    std::vector<Win32EmuString> block;
                    detail::DecodeStringBlock(record, d.store, block);
                    if (chosen) {
                        d.strings.insert(d.strings.end(), block.begin(), block.end());
                    }
                    break;
                }
                case kResourceBitmap: {
                    Win32EmuBitmap bitmap = detail::DecodeBitmap(record);
                    if (chosen) {
                        d.bitmaps.push_back(bitmap);
                    }
                    break;
                }
                case kResourceVersion: {
                    Win32EmuVersionInfo version = detail::DecodeVersion(record, d.store);
                    if (chosen) {
                        d.versions.push_back(version);
                    }
                    break;
                }
                default: break;
            }
        }
        if (d.strings.size() > 0xFFFF || d.dialogs.size() > 0xFFFF || d.bitmaps.size() > 0xFFFF) {
            throw ResourceFormatError(size, "more than 65535 dialogs, strings or bitmaps");
        }
        std::sort(d.strings.begin(), d.strings.end(),
                  [](const Win32EmuString& a, const Win32EmuString& b) { return a.id < b.id; });
        Win32EmuResourceDirectory& directory = d.directory;
        directory.codePage = WIN32EMU_TEXT_CODE_PAGE;
        directory.dialogCount = static_cast<uint16_t>(d.dialogs.size());
        directory.dialogs = d.dialogs.data();
        directory.stringCount = static_cast<uint16_t>(d.strings.size());
        directory.strings = d.strings.data();
        directory.bitmapCount = static_cast<uint16_t>(d.bitmaps.size());
        directory.bitmaps = d.bitmaps.data();
        directory.version = d.versions.empty() ? nullptr : &d.versions.front();
    } catch (const ResourceFormatError& refused) {
        error = refused.what();
        return nullptr;
    }
    error.clear();
    return file;
}

}  // namespace win32emu
