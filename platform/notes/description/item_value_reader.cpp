// Item values: texts and numbers, the most common, straight from the reader into their bytes;
// the others through a Value the value layer lays out.
#include "item_value_reader.h"

#include <cstring>
#include <string_view>

#include "notescore/timedate.h"

namespace notescore::detail {

namespace {

// Writes the low byte first on every machine: 0x0102 becomes 02 01. It assigns by index, so bytes
// must already have room for two.
void PutTypeWord(ItemBytes& bytes, uint16_t type) {
    bytes[0] = static_cast<uint8_t>(type & 0xFF);
    bytes[1] = static_cast<uint8_t>(type >> 8);
}

// An empty value of the type, keeping the room its lists had, so that reading values one
// after another allocates little.
Value& Reset(Value& value, uint16_t type) {
    ResetValue(value, type);
    value.texts.clear();
    // Returned so that a caller can go straight on to a field, as the raw value does with its
    // bytes.
    return value;
}

// The members of a typed value that give it its kind: one of them per value.
enum class Entry { Text, Number, Time, RawType };

// One row of the table that drives ReadTypedValue: the member's name, the type it gives the value,
// and how its entries are read.
struct ValueKind {
    std::string_view key;  // a view, so that a name of another length is passed over at once
    uint16_t type;         // of the value; a raw value's type is the number read
    bool list;             // an array of entries, else one entry
    Entry entry;
    const char* what;  // the entry, as error texts name it
};

// "ranges" can join "numbers" and "times" because these rows carry the range types; the rows of
// one entry do not. The 0 of "type" is never put into a value, since ReadTypedValue waits for the
// number read. A new row also needs its name in the list of the unknown member error.
constexpr ValueKind kValueKinds[] = {
    {"text", TYPE_TEXT, false, Entry::Text, "\"text\""},
    {"texts", TYPE_TEXT_LIST, true, Entry::Text, "a text list entry"},
    {"number", TYPE_NUMBER, false, Entry::Number, "\"number\""},
    {"numbers", TYPE_NUMBER_RANGE, true, Entry::Number, "a number list entry"},
    {"time", TYPE_TIME, false, Entry::Time, "\"time\""},
    {"times", TYPE_TIME_RANGE, true, Entry::Time, "a time list entry"},
    {"type", 0, false, Entry::RawType, "an item type"},
};

// Gives null for "ranges" and "hex" as well as for unknown names; ReadTypedValue tells these
// apart. The row found lives as long as the program, so its pointer may be kept across members.
const ValueKind* FindValueKind(const std::string& key) {
    for (const ValueKind& kind : kValueKinds) {
        if (kind.key == key) {
            return &kind;
        }
    }
    return nullptr;
}

}  // namespace

// False comes only from Encode, and bytes are then left empty; a malformed value is reported as an
// error instead.
bool ItemValueReader::ReadBytes(ItemBytes& bytes) {
    bytes.clear();
    switch (in_.json.Peek()) {
        case JsonKind::String: {
            // The view points into memory the reader uses again, so the text is copied out before
            // anything else is read.
            std::string_view text = in_.json.ReadStringView();
            // The text follows the type word with no length or terminator: "ab" takes four bytes,
            // an empty text two.
            bytes.resize(2 + text.size());
            PutTypeWord(bytes, TYPE_TEXT);
            std::memcpy(bytes.data() + 2, text.data(), text.size());
            return true;
        }
        case JsonKind::Number: {
            double number = in_.json.ReadNumber();
            bytes.resize(10);
            PutTypeWord(bytes, TYPE_NUMBER);
            uint64_t bits = 0;
            // Copying the bits into an integer lets the shifts below store them low byte first
            // whatever the machine's order. 1.0 has the bits 0x3FF0000000000000, so bytes[8] is
            // F0, bytes[9] is 3F and the six before them are 0.
            std::memcpy(&bits, &number, sizeof bits);
            for (std::size_t i = 0; i < 8; ++i) {
                bytes[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
            }
            return true;
        }
        case JsonKind::Array: ReadPlainList(value_); return Encode(value_, bytes);
        case JsonKind::Object:
            ReadTypedValue(value_);
            // A raw value may carry the number of TYPE_TIME too, but it has no entry in times;
            // verbatim keeps it away from front() below. A value from "time" has exactly one
            // entry.
            if (value_.type == TYPE_TIME && !value_.verbatim) {
                bytes.resize(10);  // the most common typed value, laid out here
                PutTypeWord(bytes, TYPE_TIME);
                for (std::size_t i = 0; i < 8; ++i) {
                    // i / 4 picks the word and i % 4 the byte in it, low byte first: i = 5 takes
                    // bits 8 to 15 of innards[1] into bytes[7].
                    bytes[2 + i] = static_cast<uint8_t>(value_.times.front().innards[i / 4] >> (8 * (i % 4)));
                }
                return true;
            }
            return Encode(value_, bytes);
        default:
            in_.Fail(in_.json.Here(),
                     "an item value is a text, a number, a list of texts or numbers, or an object such "
                     "as {\"time\": \"2004-06-01\"}");
    }
}

// The other values are laid out by the value layer, into a list kept from item to item.
bool ItemValueReader::Encode(const Value& value, ItemBytes& bytes) {
    if (!EncodeValue(value, encoded_)) {
        return false;
    }
    bytes = encoded_;
    return true;
}

// ["a", "b"] is a text list, [1, 2] a number list; [] an empty text list.
void ItemValueReader::ReadPlainList(Value& value) {
    JsonReader& json = in_.json;
    json.BeginArray();
    Reset(value, TYPE_TEXT_LIST);
    bool decided = false;
    while (json.NextElement()) {
        TextPos pos = json.Here();
        JsonKind kind = json.Peek();
        // Only the first element may choose the type, because Reset empties the value and would
        // drop entries already read. In [1, "a"] the 1 makes a number list, and "a" then fails at
        // its own place.
        if (!decided) {
            if (kind == JsonKind::Number) {
                Reset(value, TYPE_NUMBER_RANGE);
            } else if (kind != JsonKind::String) {
                in_.Fail(pos, std::string("a list holds texts or numbers, not ") + JsonKindName(kind) +
                                  " (write times as {\"times\": [...]})");
            }
            decided = true;
        }
        if (value.type == TYPE_TEXT_LIST) {
            if (kind != JsonKind::String) {
                in_.Fail(pos, "this list holds texts; found " + std::string(JsonKindName(kind)));
            }
            value.texts.push_back(json.ReadString());
        } else {
            if (kind != JsonKind::Number) {
                in_.Fail(pos, "this list holds numbers; found " + std::string(JsonKindName(kind)));
            }
            value.numbers.push_back(json.ReadNumber());
        }
    }
}

// The bounds are kept as written, each with its kind and place, because "ranges" may stand before
// the member that says whether the value holds numbers or times. ReadTypedValue converts them once
// all members are read.
ItemValueReader::Ranges ItemValueReader::ReadRanges() {
    JsonReader& json = in_.json;
    in_.ExpectKind(JsonKind::Array, "\"ranges\"");
    json.BeginArray();
    Ranges ranges;
    while (json.NextElement()) {
        TextPos pairPos = json.Here();
        in_.ExpectKind(JsonKind::Array, "a range");
        json.BeginArray();
        std::vector<RangeBound> bounds;
        while (json.NextElement()) {
            RangeBound bound;
            bound.pos = json.Here();
            bound.kind = json.Peek();
            if (bound.kind == JsonKind::Number) {
                bound.number = json.ReadNumber();
            } else if (bound.kind == JsonKind::String) {
                bound.text = json.ReadString();
            } else {
                in_.Fail(bound.pos, "a range bound is a number or a time text");
            }
            bounds.push_back(std::move(bound));
        }
        // The inner loop takes any number of bounds, so a pair of the wrong size is reported at
        // its start. Past this test both bounds exist, though they may still differ in kind.
        if (bounds.size() != 2) {
            in_.Fail(pairPos, "a range is a pair [lower, upper]");
        }
        ranges.emplace_back(std::move(bounds[0]), std::move(bounds[1]));
    }
    return ranges;
}

// Checks the kind late but reports it at the bound itself, using the place ReadRanges kept.
double ItemValueReader::BoundNumber(const RangeBound& bound) {
    if (bound.kind != JsonKind::Number) {
        in_.Fail(bound.pos, "the ranges of a number value hold numbers");
    }
    return bound.number;
}

TimeDate ItemValueReader::BoundTime(const RangeBound& bound) {
    TimeDate time{};
    if (bound.kind != JsonKind::String) {
        in_.Fail(bound.pos, "the ranges of a time value hold time texts");
    }
    if (!ParseIsoTime(bound.text, time)) {
        in_.Fail(bound.pos, "bad time " + Quoted(bound.text) + " (write \"2004-06-01\", \"2004-06-01 09:30\" ...)");
    }
    return time;
}

// Exactly one member of kValueKinds per value; "ranges" go with numbers or times, "hex"
// with "type".
void ItemValueReader::ReadTypedValue(Value& value) {
    JsonReader& json = in_.json;
    TextPos start = json.Here();
    json.BeginObject();
    // The value is used again from item to item, so it is emptied before any member is read;
    // TYPE_TEXT only holds the place until a kind is known.
    Reset(value, TYPE_TEXT);
    const ValueKind* claimed = nullptr;
    uint16_t rawType = 0;
    bool hasRanges = false;
    Ranges ranges;
    std::vector<uint8_t> rawBytes;
    bool hasHex = false;
    std::string key;
    TextPos keyPos;
    while (json.NextMember(key, keyPos)) {
        if (const ValueKind* kind = FindValueKind(key)) {
            if (claimed != nullptr) {
                in_.Fail(keyPos, "a value has one kind: " + Quoted(claimed->key) + " and " + Quoted(key) +
                                     " cannot be combined");
            }
            claimed = kind;
            // A raw value's type is known only after its entry is read, so its Reset waits until
            // the object has ended.
            if (kind->entry != Entry::RawType) {
                Reset(value, kind->type);
            }
            auto readEntry = [&] {
                switch (kind->entry) {
                    case Entry::Text: value.texts.push_back(in_.ReadText(kind->what)); break;
                    case Entry::Number: value.numbers.push_back(in_.ReadNumberValue(kind->what)); break;
                    case Entry::Time: value.times.push_back(in_.ReadTime(kind->what)); break;
                    case Entry::RawType: rawType = static_cast<uint16_t>(in_.ReadInteger(kind->what, 0, 0xFFFF)); break;
                }
            };
            if (!kind->list) {
                readEntry();
                continue;
            }
            // An empty array is accepted: {"numbers": []} has its type from the Reset above and no
            // entries.
            in_.ExpectKind(JsonKind::Array, Quoted(kind->key).c_str());
            json.BeginArray();
            while (json.NextElement()) {
                readEntry();
            }
        } else if (Key(key) == "ranges") {
            // A flag of its own, because "ranges": [] still counts as given although the list is
            // empty.
            hasRanges = true;
            ranges = ReadRanges();
        } else if (Key(key) == "hex") {
            hasHex = true;
            TextPos pos = json.Here();
            rawBytes = ReadHex(in_.ReadText("\"hex\""), pos);
        } else {
            in_.UnknownMember(keyPos, key, "an item value",
                              "text, texts, number, numbers, time, times, ranges, type, hex");
        }
    }
    // Tested only after the last member, so "hex" may stand before or after its "type".
    const bool hasType = claimed != nullptr && claimed->entry == Entry::RawType;
    if (hasHex && !hasType) {
        in_.Fail(start, "\"hex\" needs a \"type\" beside it");
    }
    if (hasType) {
        if (hasRanges) {
            in_.Fail(start, "a raw value (\"type\") has no \"ranges\"; write its bytes in \"hex\"");
        }
        // Without "hex" the raw bytes are simply empty. verbatim sends the value past the short
        // way for times in ReadBytes.
        Reset(value, rawType).raw = std::move(rawBytes);
        value.verbatim = true;
        return;
    }
    if (claimed == nullptr) {
        if (!hasRanges) {
            in_.Fail(start, "an item value object needs one of text, texts, number, numbers, time, times or type");
        }
        // Ranges alone: their bounds say whether they are numbers or times.
        bool times = !ranges.empty() && ranges.front().first.kind == JsonKind::String;
        // The first lower bound alone decides. [[1, "2004-06-01"]] is taken as numbers and then
        // fails at the text; an empty list of ranges gives a number range.
        Reset(value, times ? TYPE_TIME_RANGE : TYPE_NUMBER_RANGE);
    }
    if (hasRanges) {
        if (value.type == TYPE_NUMBER_RANGE) {
            for (const auto& [lower, upper] : ranges) {
                // Inside one call C++ leaves the order of arguments open, so the lower bound is
                // checked in a statement of its own.
                double low = BoundNumber(lower);  // the lower bound's error comes first
                value.numberRanges.emplace_back(low, BoundNumber(upper));
            }
        } else if (value.type == TYPE_TIME_RANGE) {
            for (const auto& [lower, upper] : ranges) {
                TimeDate low = BoundTime(lower);
                value.timeRanges.emplace_back(low, BoundTime(upper));
            }
        } else {
            // Only a kind of one value gets here: ranges alone are numbers or times.
            in_.Fail(start, "\"ranges\" go with \"numbers\" or \"times\", not with " + Quoted(claimed->key));
        }
    }
}

// high holds the first digit of a pair until the second comes, and is -1 between pairs. "0A FF"
// gives 0 * 16 + 10 = 10 and 15 * 16 + 15 = 255. Spaces are skipped even inside a pair, so "0 1"
// is the byte 01; an empty text gives no bytes.
std::vector<uint8_t> ItemValueReader::ReadHex(const std::string& text, const TextPos& pos) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ') {
            continue;
        }
        int digit = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
        if (digit < 0) {
            in_.Fail(pos, "\"hex\" holds hexadecimal digit pairs such as \"01 0A FF\"");
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    // A waiting digit may itself be 0, as in "01 0", so the test is against -1 and not against 0.
    if (high >= 0) {
        in_.Fail(pos, "\"hex\" has an odd number of digits");
    }
    return bytes;
}

}  // namespace notescore::detail
