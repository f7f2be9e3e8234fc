// Item values as text for the library: 2196 converts an item value, 2111 reads one entry
// of a text list.
#include <algorithm>
#include <cstring>
#include <string>

#include "call_gate.h"
#include "db_state.h"
#include "item_block.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "notescore/value.h"
#include "registry.h"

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

// Collects the text of a value and stops once it holds `limit` characters, so that a huge
// value costs no more than the caller's buffer.
class BoundedText {
public:
    explicit BoundedText(std::size_t limit) : limit_(limit) {}
    void Append(std::string_view piece) {
        if (text_.size() < limit_) {
            text_.append(piece.substr(0, limit_ - text_.size()));
        }
    }
    bool Full() const { return text_.size() >= limit_; }
    const std::string& Text() const { return text_; }

private:
    std::size_t limit_;
    std::string text_;
};

const NumberFormat kGeneralNumber{{0, NUMBER_GENERAL, 0, 0}};

std::string NumberText(double number) {
    std::string text;
    return FormatNumber(kGeneralNumber, number, text) == 0 ? text : std::string();
}

std::string TimeText(const TimeDate& time) {
    std::string text;
    return FormatTime(nullptr, time, text) == 0 ? text : std::string();
}

// The text of a decoded value: list entries joined by separator, ranges as lower-upper.
void ValueText(const Value& value, char separator, BoundedText& out) {
    const std::string_view sep(&separator, 1);
    bool first = true;
    auto entry = [&](std::string_view piece) {
        if (!first) {
            out.Append(sep);
        }
        first = false;
        out.Append(piece);
    };
    switch (value.type) {
        case TYPE_TEXT:
            out.Append(value.texts.empty() ? std::string_view() : std::string_view(value.texts.front()));
            return;
        case TYPE_TEXT_LIST:
            for (const auto& text : value.texts) {
                if (out.Full()) return;
                entry(text);
            }
            return;
        case TYPE_NUMBER:
        case TYPE_NUMBER_RANGE:
            for (double number : value.numbers) {
                if (out.Full()) return;
                entry(NumberText(number));
            }
            for (const auto& [lower, upper] : value.numberRanges) {
                if (out.Full()) return;
                entry(NumberText(lower) + "-" + NumberText(upper));
            }
            return;
        case TYPE_TIME:
        case TYPE_TIME_RANGE:
            for (const auto& time : value.times) {
                if (out.Full()) return;
                entry(TimeText(time));
            }
            for (const auto& [lower, upper] : value.timeRanges) {
                if (out.Full()) return;
                entry(TimeText(lower) + "-" + TimeText(upper));
            }
            return;
        default:
            return;  // raw values have no text
    }
}

uint16_t WriteText(const std::string& text, char* buffer, uint16_t max) {
    std::size_t count = std::min<std::size_t>(text.size(), max);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<uint16_t>(count);
}

}  // namespace

extern "C" {

uint16_t NOTESAPI ItemValueToText(uint16_t type, BlockId value, uint32_t valueLength, char* buffer, uint16_t max,
                                  char separator) {
    if (!detail::BeginTextOut(ORDINAL_ItemValueToText, value.pool, buffer)) {
        return 0;
    }
    const detail::StoredItem* item = detail::ResolveValueBlock(value);
    if (item == nullptr) {
        detail::NoteViolation("item value conversion of block " + std::to_string(value.pool) + "/" +
                              std::to_string(value.block) + ", which is not a value of an open note");
        return 0;
    }
    // The caller's type and length describe the value; the stored bytes bound them.
    std::size_t length = std::min<std::size_t>(valueLength, item->bytes.size());
    if (length < 2) {
        return 0;
    }
    std::vector<uint8_t> bytes(item->bytes.begin(), item->bytes.begin() + static_cast<std::ptrdiff_t>(length));
    bytes[0] = static_cast<uint8_t>(type & 0xFF);
    bytes[1] = static_cast<uint8_t>(type >> 8);
    Value decoded;
    if (!DecodeValue(bytes.data(), bytes.size(), decoded)) {
        return 0;
    }
    BoundedText text(max);
    ValueText(decoded, separator, text);
    return WriteText(text.Text(), buffer, max);
}

Status NOTESAPI TextListEntry(const void* list, int32_t prefixed, uint16_t entry, char** text, uint16_t* length) {
    if (auto injected = detail::EnterCall(ORDINAL_TextListEntry, 0)) {
        return *injected;
    }
    if (list == nullptr) {
        return ERR_BAD_ARGUMENT;
    }
    const auto* p = static_cast<const uint8_t*>(list);
    if (prefixed != 0) {
        p += 2;  // the type word
    }
    uint16_t count = ReadU16(p);
    if (entry >= count) {
        return ERR_LIST_ENTRY;
    }
    std::size_t offset = 2 + 2 * static_cast<std::size_t>(count);
    for (uint16_t i = 0; i < entry; ++i) {
        offset += ReadU16(p + 2 + 2 * static_cast<std::size_t>(i));
    }
    if (text != nullptr) {
        // The entry lies inside the caller's list; the operation hands out its address.
        *text = const_cast<char*>(reinterpret_cast<const char*>(p + offset));
    }
    if (length != nullptr) {
        *length = ReadU16(p + 2 + 2 * static_cast<std::size_t>(entry));
    }
    return 0;
}

}  // extern "C"
