// Typed values as the core stores them in items and hands them out as formula results:
// a 16-bit type word followed by the value, little-endian and unaligned.
//
//   0x0500 text        the characters (no NUL)
//   0x0501 text list   uint16 count, count x uint16 entry lengths, then the entries' bytes
//   0x0300 number      one IEEE double
//   0x0301 numbers     uint16 L, uint16 R, L doubles, R pairs of doubles (lower, upper)
//   0x0400 time        one TimeDate (8 bytes)
//   0x0401 times       uint16 L, uint16 R, L TimeDates, R pairs (lower, upper)
//   any other type     raw bytes, kept as they are
//
// A raw value (Value::Raw) keeps its bytes exactly as written, whatever its type word says:
// a known type given as raw bytes is not laid out again, so a value may be malformed on
// purpose (a count that runs past the end, a number of 1 byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "notes_types.h"

namespace notescore {

struct Value {
    uint16_t type = TYPE_TEXT;
    std::vector<std::string> texts;  // TYPE_TEXT: exactly one entry; TYPE_TEXT_LIST: the entries
    std::vector<double> numbers;
    std::vector<std::pair<double, double>> numberRanges;
    std::vector<TimeDate> times;
    std::vector<std::pair<TimeDate, TimeDate>> timeRanges;
    std::vector<uint8_t> raw;  // the bytes after the type word, for any other type or a raw value
    bool verbatim = false;     // a raw value: raw holds the bytes as written, whatever the type

    static Value Text(std::string text);
    static Value TextList(std::vector<std::string> entries);
    static Value Number(double number);
    static Value Numbers(std::vector<double> numbers, std::vector<std::pair<double, double>> ranges = {});
    static Value Time(TimeDate time);
    static Value Times(std::vector<TimeDate> times, std::vector<std::pair<TimeDate, TimeDate>> ranges = {});
    static Value Raw(uint16_t type, std::vector<uint8_t> bytes);
};

// The type word and the value's layout, as above. Lists longer than 65,535 entries, or
// text list entries longer than 65,535 bytes, cannot be laid out: returns false.
bool EncodeValue(const Value& value, std::vector<uint8_t>& out);

// Reads a type word and value of `size` bytes; false when the layout is malformed
// (a count that runs past the end, for example). Bytes past the layout are ignored; `used`,
// when given, receives how many bytes the layout took, type word included.
bool DecodeValue(const uint8_t* bytes, std::size_t size, Value& out, std::size_t* used = nullptr);

// Gives value a type (not raw) and empties every member but texts, keeping the buffers, so
// that a value filled again and again does not allocate each time.
void ResetValue(Value& value, uint16_t type);

// Little-endian helpers for unaligned fields. The readers are inline: they run for each
// entry of every list read.
inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void AppendU16(std::vector<uint8_t>& out, uint16_t v);
void AppendU32(std::vector<uint8_t>& out, uint32_t v);
// An IEEE double as 8 little-endian bytes.
void AppendDouble(std::vector<uint8_t>& out, double d);
double ReadDouble(const uint8_t* p);

}  // namespace notescore
