// The reads every part of a description shares, and the error texts they refuse with.
#include "description_reader.h"

#include <cmath>

#include "notescore/timedate.h"

namespace notescore::detail {

namespace {

// A decimal or "0x" hexadecimal integer of at most 16 digits.
bool ParseIntegerText(const std::string& text, uint64_t& value) {
    std::size_t i = 0;
    unsigned base = 10;
    // The size must exceed 2, so a bare "0x" is not taken as a prefix; it stays decimal and is
    // refused at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    // Sixteen hexadecimal digits fill 64 bits exactly and sixteen decimal digits stay below 10^16,
    // so with this limit the sum below cannot overflow. Empty text is refused here too.
    if (i >= text.size() || text.size() - i > 16) {
        return false;
    }
    value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        // "0x4D2" goes 4, then 4 * 16 + 13 = 77, then 77 * 16 + 2 = 1234.
        value = value * base + digit;
    }
    return true;
}

}  // namespace

void DescriptionReader::UnknownMember(const TextPos& pos, const std::string& key, const char* where,
                                      const char* known) {
    Fail(pos, "unknown member " + Quoted(key) + " in " + where + " (known: " + known + ")");
}

void DescriptionReader::ExpectKind(JsonKind want, const char* what) {
    // The kind is only peeked at, so the value is still there for the caller to read once the kind
    // is right.
    JsonKind kind = json.Peek();
    if (kind != want) {
        Fail(json.Here(), std::string(what) + " must be " + JsonKindName(want) + ", not " + JsonKindName(kind));
    }
}

std::string DescriptionReader::ReadText(const char* what) {
    ExpectKind(JsonKind::String, what);
    return json.ReadString();
}

void DescriptionReader::RefuseNul(const char* what) {
    // The reader answers for the last string it read, so this must be called straight after that
    // read, before another string is taken.
    if (const TextPos* nul = json.LastStringNul()) {
        Fail(*nul, std::string(what) +
                       " must not hold a NUL (\\u0000): the filter reads it only up to the NUL "
                       "(remove the \\u0000)");
    }
}

std::string DescriptionReader::ReadNulFreeText(const char* what) {
    std::string text = ReadText(what);
    RefuseNul(what);
    return text;
}

bool DescriptionReader::ReadFlag(const char* what) {
    ExpectKind(JsonKind::Bool, what);
    return json.ReadBool();
}

uint64_t DescriptionReader::ReadInteger(const char* what, uint64_t low, uint64_t high) {
    // Taken before the value is read, since the checks below fail after the reader has gone past
    // it and the error must point at the value's place.
    TextPos pos = json.Here();
    JsonKind kind = json.Peek();
    uint64_t value = 0;
    if (kind == JsonKind::Number) {
        double number = json.ReadNumber();
        // Written as !(number >= 0) so that a NaN is refused as well as a negative. The upper
        // bound is 2^64 - 2048, the largest double below 2^64, which keeps the cast to uint64_t
        // defined.
        if (!(number >= 0) || number != std::floor(number) || number > 18446744073709549568.0) {
            Fail(pos, std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high));
        }
        value = static_cast<uint64_t>(number);
    } else if (kind == JsonKind::String) {
        // Digits in a string are added up as integers, so a 64-bit value keeps all its bits, where
        // a double is exact only up to 2^53.
        std::string text = json.ReadString();
        if (!ParseIntegerText(text, value)) {
            Fail(pos, std::string(what) + " " + Quoted(text) + " is not a number (write 1234 or \"0x4D2\")");
        }
    } else {
        Fail(pos, std::string(what) + " must be a number or a \"0x...\" string, not " + JsonKindName(kind));
    }
    // Both forms meet here. ReadId relies on this check: with high at 0xFFFFFFFF, its cast to 32
    // bits drops nothing.
    if (value < low || value > high) {
        Fail(pos, std::string(what) + " " + std::to_string(value) + " is out of range (" + std::to_string(low) +
                      " to " + std::to_string(high) + ")");
    }
    return value;
}

TimeDate DescriptionReader::ReadTime(const char* what) {
    TextPos pos = json.Here();
    ExpectKind(JsonKind::String, what);
    std::string_view text = json.ReadStringView();
    TimeDate time{};
    if (!ParseIsoTime(text, time)) {
        Fail(pos, "bad time " + Quoted(text) + " (write \"2004-06-01\", \"2004-06-01 09:30\", \"09:30:15\" ...)");
    }
    return time;
}

double DescriptionReader::ReadNumberValue(const char* what) {
    ExpectKind(JsonKind::Number, what);
    return json.ReadNumber();
}

uint8_t DescriptionReader::ReadNamedCode(const char* what, std::initializer_list<Name> names) {
    TextPos pos = json.Here();
    // A number is taken as the code itself and is not compared with the names; the range 0 to 255
    // makes the cast to uint8_t lossless.
    if (json.Peek() == JsonKind::Number) {
        return static_cast<uint8_t>(ReadInteger(what, 0, 255));
    }
    std::string text = ReadText(what);
    std::string known;
    for (const Name& n : names) {
        // The match is exact, case included.
        if (text == n.name) {
            return n.code;
        }
        // The list grows as names fail to match, so it is complete by the time the error below
        // needs it.
        known += (known.empty() ? "" : ", ") + std::string(n.name);
    }
    Fail(pos, "unknown " + std::string(what) + " " + Quoted(text) + " (known: " + known + ")");
}

}  // namespace notescore::detail
