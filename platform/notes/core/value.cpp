// Typed values: encoding them into the bytes of an item or result, and decoding them back.
#include "notescore/value.h"

#include <cstring>

namespace notescore {

// Turns a Value into flat bytes, a 16-bit type word followed by a payload whose layout depends on
// that type, and rebuilds a Value from such bytes. The factories fill the members their type uses;
// EncodeValue lays them out through the Append helpers, and DecodeValue resets the target and
// refills it through the Read helpers. List and range counts are 16-bit words, low byte first, so
// encoding refuses longer lists. A verbatim Value bypasses the layouts: its raw bytes follow the
// type word as they stand. A layout change has to be made in EncodedSize, EncodeValue and Decode
// together.
void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes the low byte first whatever the host's byte order: 0x12345678 goes out as 78 56 34 12.
void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
    }
}

// Copies the bit pattern with memcpy, since reading a double through an integer pointer is
// undefined. The low half goes first, so 1.0 (0x3FF0000000000000) ends in the bytes F0 3F.
void AppendDouble(std::vector<uint8_t>& out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    AppendU32(out, static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    AppendU32(out, static_cast<uint32_t>(bits >> 32));
}

// Needs eight readable bytes at p; Decode checks the length before it calls. The high half is
// widened to 64 bits before the shift, because a 32-bit value cannot be shifted by 32.
double ReadDouble(const uint8_t* p) {
    uint64_t bits = static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

namespace {

void AppendTime(std::vector<uint8_t>& out, const TimeDate& t) {
    AppendU32(out, t.innards[0]);
    AppendU32(out, t.innards[1]);
}

TimeDate ReadTime(const uint8_t* p) {
    TimeDate t;
    t.innards[0] = ReadU32(p);
    t.innards[1] = ReadU32(p + 4);
    return t;
}

// The largest count a 16-bit count word can carry. Without the check against it, 65,536 entries
// would be cast to a count of 0.
constexpr std::size_t kMaxEntries = 0xFFFF;

// The bytes EncodeValue writes, so that it allocates once.
std::size_t EncodedSize(const Value& value) {
    // Tested before the type, as in EncodeValue, so that a verbatim value of a list type is
    // measured by its raw bytes.
    if (value.verbatim) {
        return 2 + value.raw.size();
    }
    switch (value.type) {
        case TYPE_TEXT: return 2 + (value.texts.empty() ? 0 : value.texts.front().size());
        case TYPE_TEXT_LIST: {
            // Type word and count word take 4 bytes, and each entry adds a 2-byte length to its
            // text: {"a", "bcd"} needs 4 + 4 + 4 = 12.
            std::size_t size = 4 + 2 * value.texts.size();
            for (const auto& entry : value.texts) {
                size += entry.size();
            }
            return size;
        }
        case TYPE_NUMBER:
        case TYPE_TIME: return 10;
        // The 6 is the type word and two count words; one number and one range come to 6 + 8 + 16
        // = 30 bytes.
        case TYPE_NUMBER_RANGE: return 6 + 8 * value.numbers.size() + 16 * value.numberRanges.size();
        case TYPE_TIME_RANGE: return 6 + 8 * value.times.size() + 16 * value.timeRanges.size();
        default: return 2 + value.raw.size();
    }
}

}  // namespace

Value Value::Text(std::string text) {
    Value v;
    v.type = TYPE_TEXT;
    v.texts.push_back(std::move(text));
    return v;
}

Value Value::TextList(std::vector<std::string> entries) {
    Value v;
    v.type = TYPE_TEXT_LIST;
    v.texts = std::move(entries);
    return v;
}

Value Value::Number(double number) {
    Value v;
    v.type = TYPE_NUMBER;
    v.numbers.push_back(number);
    return v;
}

// Either list may be empty; both counts are written even when they are 0.
Value Value::Numbers(std::vector<double> numbers, std::vector<std::pair<double, double>> ranges) {
    Value v;
    v.type = TYPE_NUMBER_RANGE;
    v.numbers = std::move(numbers);
    v.numberRanges = std::move(ranges);
    return v;
}

Value Value::Time(TimeDate time) {
    Value v;
    v.type = TYPE_TIME;
    v.times.push_back(time);
    return v;
}

Value Value::Times(std::vector<TimeDate> times, std::vector<std::pair<TimeDate, TimeDate>> ranges) {
    Value v;
    v.type = TYPE_TIME_RANGE;
    v.times = std::move(times);
    v.timeRanges = std::move(ranges);
    return v;
}

// The verbatim mark makes EncodeValue copy the bytes unexamined, even under a type that has a
// layout of its own, so bytes that do not fit that layout can be held too.
Value Value::Raw(uint16_t type, std::vector<uint8_t> bytes) {
    Value v;
    v.type = type;
    v.raw = std::move(bytes);
    v.verbatim = true;
    return v;
}

// On false, out holds the part written so far and must not be used as a value.
bool EncodeValue(const Value& value, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(EncodedSize(value));
    AppendU16(out, value.type);
    if (value.verbatim) {
        out.insert(out.end(), value.raw.begin(), value.raw.end());
        return true;
    }
    switch (value.type) {
        case TYPE_TEXT:
            // Just the first text counts; with no text at all the result is the type word alone.
            if (!value.texts.empty()) {
                out.insert(out.end(), value.texts.front().begin(), value.texts.front().end());
            }
            return true;
        case TYPE_TEXT_LIST:
            if (value.texts.size() > kMaxEntries) {
                return false;
            }
            AppendU16(out, static_cast<uint16_t>(value.texts.size()));
            // The lengths come together ahead of the texts: {"a", "bcd"} is written as 2, 1, 3,
            // then "abcd".
            for (const auto& entry : value.texts) {
                if (entry.size() > 0xFFFF) {
                    return false;
                }
                AppendU16(out, static_cast<uint16_t>(entry.size()));
            }
            for (const auto& entry : value.texts) {
                out.insert(out.end(), entry.begin(), entry.end());
            }
            return true;
        case TYPE_NUMBER: AppendDouble(out, value.numbers.empty() ? 0.0 : value.numbers.front()); return true;
        case TYPE_NUMBER_RANGE:
            if (value.numbers.size() > kMaxEntries || value.numberRanges.size() > kMaxEntries) {
                return false;
            }
            AppendU16(out, static_cast<uint16_t>(value.numbers.size()));
            AppendU16(out, static_cast<uint16_t>(value.numberRanges.size()));
            for (double d : value.numbers) {
                AppendDouble(out, d);
            }
            for (const auto& [lower, upper] : value.numberRanges) {
                AppendDouble(out, lower);
                AppendDouble(out, upper);
            }
            return true;
        case TYPE_TIME: AppendTime(out, value.times.empty() ? TimeDate{} : value.times.front()); return true;
        case TYPE_TIME_RANGE:
            if (value.times.size() > kMaxEntries || value.timeRanges.size() > kMaxEntries) {
                return false;
            }
            AppendU16(out, static_cast<uint16_t>(value.times.size()));
            AppendU16(out, static_cast<uint16_t>(value.timeRanges.size()));
            for (const auto& t : value.times) {
                AppendTime(out, t);
            }
            for (const auto& [lower, upper] : value.timeRanges) {
                AppendTime(out, lower);
                AppendTime(out, upper);
            }
            return true;
        // A type without a layout here keeps its payload in raw, which is where Decode puts it.
        default: out.insert(out.end(), value.raw.begin(), value.raw.end()); return true;
    }
}

namespace {

// Reads the layout; `used` is what it took after the type word. False when it runs past the end.
bool Decode(const uint8_t* bytes, std::size_t size, Value& out, std::size_t& used) {
    if (size < 2) {
        return false;
    }
    // Every member is set anew, but the buffers out already has are kept: a formula reads
    // an item into the same values cell after cell without allocating.
    ResetValue(out, ReadU16(bytes));
    const uint8_t* p = bytes + 2;
    std::size_t n = size - 2;
    switch (out.type) {
        case TYPE_TEXT:
            // Resizing to one entry instead of clearing keeps that string's buffer for the assign
            // below.
            out.texts.resize(1);
            out.texts[0].assign(reinterpret_cast<const char*>(p), n);
            used = n;
            return true;
        case TYPE_TEXT_LIST: {
            if (n < 2) {
                out.texts.clear();
                return false;
            }
            std::size_t count = ReadU16(p);
            // Where the first text begins, after the count and the length words: 2 + 2 * 2 = 6 for
            // two entries. The check that follows keeps the length reads below inside the payload.
            std::size_t offset = 2 + 2 * count;
            if (offset > n) {
                out.texts.clear();
                return false;
            }
            out.texts.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                std::size_t length = ReadU16(p + 2 + 2 * i);
                if (offset + length > n) {
                    // Cuts the list to the entries read so far; the strings after them may still
                    // hold text from an earlier value.
                    out.texts.resize(i);
                    return false;
                }
                out.texts[i].assign(reinterpret_cast<const char*>(p + offset), length);
                offset += length;
            }
            used = offset;
            return true;
        }
        // ResetValue leaves texts alone so that the text cases above can reuse the buffers; for
        // the other types the old texts are dropped here.
        default: out.texts.clear(); break;
    }
    switch (out.type) {
        case TYPE_NUMBER:
            if (n < 8) {
                return false;
            }
            out.numbers.push_back(ReadDouble(p));
            used = 8;
            return true;
        case TYPE_TIME:
            if (n < 8) {
                return false;
            }
            out.times.push_back(ReadTime(p));
            used = 8;
            return true;
        case TYPE_NUMBER_RANGE:
        case TYPE_TIME_RANGE: {
            if (n < 4) {
                return false;
            }
            std::size_t lists = ReadU16(p);
            std::size_t ranges = ReadU16(p + 2);
            // One check covers both loops below. The largest sum, 4 + 24 * 65,535 = 1,572,844,
            // cannot overflow.
            if (4 + 8 * lists + 16 * ranges > n) {
                return false;
            }
            const uint8_t* q = p + 4;
            // A number and a time both take 8 bytes, so the same steps of 8 and 16 serve both
            // types.
            bool isNumber = out.type == TYPE_NUMBER_RANGE;
            for (std::size_t i = 0; i < lists; ++i, q += 8) {
                if (isNumber) {
                    out.numbers.push_back(ReadDouble(q));
                } else {
                    out.times.push_back(ReadTime(q));
                }
            }
            for (std::size_t i = 0; i < ranges; ++i, q += 16) {
                if (isNumber) {
                    out.numberRanges.emplace_back(ReadDouble(q), ReadDouble(q + 8));
                } else {
                    out.timeRanges.emplace_back(ReadTime(q), ReadTime(q + 8));
                }
            }
            used = 4 + 8 * lists + 16 * ranges;
            return true;
        }
        default:
            out.raw.assign(p, p + n);
            used = n;
            return true;
    }
}

}  // namespace

// Leaves texts as they were, so a caller must set or clear them itself. Clearing the other lists
// keeps their capacity.
void ResetValue(Value& value, uint16_t type) {
    value.type = type;
    value.verbatim = false;
    value.numbers.clear();
    value.numberRanges.clear();
    value.times.clear();
    value.timeRanges.clear();
    value.raw.clear();
}

bool DecodeValue(const uint8_t* bytes, std::size_t size, Value& out, std::size_t* used) {
    std::size_t taken = 0;
    if (!Decode(bytes, size, out, taken)) {
        return false;
    }
    // The count includes the type word. On failure it is not written, and out may already hold the
    // new type and some leading entries.
    if (used != nullptr) {
        *used = 2 + taken;
    }
    return true;
}

}  // namespace notescore
