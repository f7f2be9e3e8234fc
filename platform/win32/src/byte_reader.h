// Bounded reading of little-endian resource data. Every read checks that its bytes lie inside
// the span it was given, and a read that does not fit throws a ResourceFormatError naming the
// field, what is wrong, and the offset in the whole file, so that nothing past a length or an
// offset is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "win32emu/resource_file.h"

namespace win32emu::detail {

// UTF-16 as Windows stores it, in UTF-8; an unpaired surrogate becomes U+FFFD, as
// WideCharToMultiByte gives it.
std::string Utf8Of(const std::u16string& text);

class ByteReader {
public:
    // `bytes` is `size` bytes long and lies at `fileOffset` in the file; `context` names what
    // is read ("dialog 100") for the errors.
    ByteReader(const uint8_t* bytes, std::size_t size, std::size_t fileOffset, std::string context)
        : bytes_(bytes), size_(size), fileOffset_(fileOffset), context_(std::move(context)) {}

    std::size_t Position() const { return position_; }
    std::size_t FileOffset() const { return fileOffset_ + position_; }
    std::size_t Remaining() const { return size_ - position_; }
    bool AtEnd() const { return position_ == size_; }
    const uint8_t* Here() const { return bytes_ + position_; }
    const std::string& Context() const { return context_; }
    void SetContext(std::string context) { context_ = std::move(context); }

    uint8_t U8(const char* field) {
        Need(1, field);
        return bytes_[position_++];
    }
    uint16_t U16(const char* field) {
        Need(2, field);
        auto value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
        position_ += 2;
        return value;
    }
    int16_t I16(const char* field) { return static_cast<int16_t>(U16(field)); }
    uint32_t U32(const char* field) {
        Need(4, field);
        uint32_t value =
            static_cast<uint32_t>(bytes_[position_]) | (static_cast<uint32_t>(bytes_[position_ + 1]) << 8) |
            (static_cast<uint32_t>(bytes_[position_ + 2]) << 16) | (static_cast<uint32_t>(bytes_[position_ + 3]) << 24);
        position_ += 4;
        return value;
    }

    // Skips `count` bytes that must be there.
    const uint8_t* Take(std::size_t count, const char* field) {
        Need(count, field);
        const uint8_t* at = bytes_ + position_;
        position_ += count;
        return at;
    }

    // A NUL-terminated UTF-16 string; the NUL must lie inside the span.
    std::u16string Utf16z(const char* field) {
        std::size_t start = FileOffset();
        std::u16string text;
        for (;;) {
            if (Remaining() < 2) {
                FailAt(start, std::string(field) + " has no terminating NUL before the end of " + Extent());
            }
            auto unit = static_cast<char16_t>(U16(field));
            if (unit == 0) {
                return text;
            }
            text.push_back(unit);
        }
    }

    // A name or a number as resource headers and templates store them: 0xFFFF and a
    // 16-bit number, or a NUL-terminated UTF-16 string (a lone NUL: an empty name, which
    // templates read as "none").
    ResourceId NameOrNumber(const char* field) {
        std::size_t start = position_;
        uint16_t first = U16(field);
        ResourceId id;
        if (first == 0xFFFF) {
            id.numbered = true;
            id.number = U16(field);
            return id;
        }
        position_ = start;
        id.name = Utf16z(field);
        return id;
    }

    // Moves to the next 4-byte boundary of the file; the padding may be cut short only
    // where `mayEndEarly` allows it (the end of the last record).
    void AlignTo4(const char* field, bool mayEndEarly = false) {
        std::size_t padding = (4 - FileOffset() % 4) % 4;
        if (padding > Remaining() && mayEndEarly) {
            position_ = size_;
            return;
        }
        Take(padding, field);
    }

    [[noreturn]] void Fail(const std::string& why) const { FailAt(FileOffset(), why); }
    [[noreturn]] void FailAt(std::size_t fileOffset, const std::string& why) const {
        throw ResourceFormatError(fileOffset, context_.empty() ? why : context_ + ": " + why);
    }

private:
    std::string Extent() const { return "its " + std::to_string(size_) + " bytes"; }
    void Need(std::size_t count, const char* field) const {
        if (count > Remaining()) {
            Fail(std::string(field) + " (" + std::to_string(count) + " bytes) runs past the end of " + Extent() + " (" +
                 std::to_string(Remaining()) + " left)");
        }
    }

    const uint8_t* bytes_;
    std::size_t size_;
    std::size_t fileOffset_;
    std::string context_;
    std::size_t position_ = 0;
};

}  // namespace win32emu::detail
