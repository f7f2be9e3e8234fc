// Item values as text, as the item conversion (ops/items.cpp, 2196 ItemValueToText) gives
// them: each type's text, cut between characters at the caller's maximum.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "db_state.h"
#include "item_block.h"
#include "item_text.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "notescore/value.h"
#include "registry.h"
#include "utf8_text.h"

using namespace notescore;

namespace notescore::detail {

const StoredItem* ResolveValueBlock(const BlockId& value) {
    if ((value.block & kValueBlockFlag) == 0) {
        return nullptr;
    }
    const StoredNote* note = OpenNoteByHandle(value.pool);
    uint32_t index = value.block & ~kValueBlockFlag;
    if (note == nullptr || index >= note->items.size()) {
        return nullptr;
    }
    return &note->items[index];
}

}  // namespace notescore::detail

namespace {

// Writes a value's text straight into the caller's buffer and stops at its `max` bytes, so
// that a huge value costs no more than the buffer. A text that does not fit is cut between
// two characters, and nothing is written after it: the text ends at the cut.
class BoundedText {
public:
    BoundedText(char* buffer, std::size_t max) : buffer_(buffer), max_(max) {}
    void Append(const char* text, std::size_t length) {
        if (cut_) {
            return;
        }
        std::size_t room = max_ - length_;
        std::size_t n = length;
        if (length > room) {
            n = utf8::CutWithin(std::string_view(text, length), room);
            cut_ = true;
        }
        std::memcpy(buffer_ + length_, text, n);
        length_ += n;
    }
    void Append(const std::string& text) { Append(text.data(), text.size()); }
    bool Full() const { return cut_ || length_ >= max_; }
    uint16_t Finish() {
        buffer_[length_] = '\0';
        return static_cast<uint16_t>(length_);
    }

private:
    char* buffer_;
    std::size_t max_;
    std::size_t length_ = 0;
    bool cut_ = false;
};

const NumberFormat kGeneralNumber{{0, NUMBER_GENERAL, 0, 0}};

// Conversions reuse one text, so that a short number or time allocates nothing. A whole
// number below 1E+15 is written as the general format writes it (its digits, "-" before a
// negative one) without the search for its shortest digits.
void AppendGeneralNumber(double number, BoundedText& out) {
    if (std::fabs(number) < 1e15 && number == std::floor(number)) {
        char digits[20];
        std::size_t n = sizeof digits;
        auto value = static_cast<uint64_t>(std::fabs(number));
        // 32-bit division where it suffices: a 32-bit build divides 64 bits by a call.
        for (; value > 0xFFFFFFFFu; value /= 10) {
            digits[--n] = static_cast<char>('0' + value % 10);
        }
        auto small = static_cast<uint32_t>(value);
        do {
            digits[--n] = static_cast<char>('0' + small % 10);
            small /= 10;
        } while (small != 0);
        if (number < 0) {  // never for -0, which reads "0"
            digits[--n] = '-';
        }
        out.Append(digits + n, sizeof digits - n);
        return;
    }
    static std::string text;
    if (FormatNumber(kGeneralNumber, number, text) == 0) {
        out.Append(text);
    }
}

void AppendTime(const uint8_t* at, BoundedText& out) {
    static std::string text;
    TimeDate time{{ReadU32(at), ReadU32(at + 4)}};
    if (FormatTime(nullptr, time, text) == 0) {
        out.Append(text);
    }
}

// Whether the bytes after the type word hold what the type announces, as DecodeValue
// checks it: a malformed value has no text.
bool WellFormed(uint16_t type, const uint8_t* p, std::size_t n) {
    switch (type) {
        case TYPE_TEXT_LIST: {
            if (n < 2) {
                return false;
            }
            std::size_t count = ReadU16(p);
            std::size_t offset = 2 + 2 * count;
            if (offset > n) {
                return false;
            }
            for (std::size_t i = 0; i < count; ++i) {
                offset += ReadU16(p + 2 + 2 * i);
            }
            return offset <= n;
        }
        case TYPE_NUMBER:
        case TYPE_TIME: return n >= 8;
        case TYPE_NUMBER_RANGE:
        case TYPE_TIME_RANGE:
            return n >= 4 &&
                   4 + 8 * static_cast<std::size_t>(ReadU16(p)) + 16 * static_cast<std::size_t>(ReadU16(p + 2)) <= n;
        default: return true;
    }
}

// The text of a value: list entries joined by separator, ranges as lower-upper.
void ValueText(uint16_t type, const uint8_t* p, std::size_t n, char separator, BoundedText& out) {
    switch (type) {
        case TYPE_TEXT: out.Append(reinterpret_cast<const char*>(p), n); return;
        case TYPE_TEXT_LIST: {
            std::size_t count = ReadU16(p);
            std::size_t offset = 2 + 2 * count;
            for (std::size_t i = 0; i < count && !out.Full(); ++i) {
                std::size_t length = ReadU16(p + 2 + 2 * i);
                if (i > 0) {
                    out.Append(&separator, 1);
                }
                out.Append(reinterpret_cast<const char*>(p + offset), length);
                offset += length;
            }
            return;
        }
        case TYPE_NUMBER: AppendGeneralNumber(ReadDouble(p), out); return;
        case TYPE_TIME: AppendTime(p, out); return;
        case TYPE_NUMBER_RANGE:
        case TYPE_TIME_RANGE: {
            const bool numbers = type == TYPE_NUMBER_RANGE;
            const std::size_t lists = ReadU16(p), ranges = ReadU16(p + 2);
            const uint8_t* q = p + 4;
            bool first = true;
            auto one = [&](const uint8_t* at) {
                if (numbers) {
                    AppendGeneralNumber(ReadDouble(at), out);
                } else {
                    AppendTime(at, out);
                }
            };
            for (std::size_t i = 0; i < lists && !out.Full(); ++i, q += 8) {
                if (!first) {
                    out.Append(&separator, 1);
                }
                first = false;
                one(q);
            }
            q = p + 4 + 8 * lists;
            for (std::size_t i = 0; i < ranges && !out.Full(); ++i, q += 16) {
                if (!first) {
                    out.Append(&separator, 1);
                }
                first = false;
                one(q);
                out.Append("-", 1);
                one(q + 8);
            }
            return;
        }
        default: return;  // raw values have no text
    }
}

}  // namespace

namespace notescore::detail {

bool ItemValueText(uint16_t type, const uint8_t* value, std::size_t size, char separator, char* buffer, std::size_t max,
                   uint16_t& length) {
    if (!WellFormed(type, value, size)) {
        return false;
    }
    BoundedText text(buffer, max);
    ValueText(type, value, size, separator, text);
    length = text.Finish();
    return true;
}

}  // namespace notescore::detail
