// Database description files: read the file into a pending model, check every reference,
// and only then create the database, its collection and the selection, so a failed load
// leaves nothing behind. The notes are read straight into the form the database keeps, and
// handed to it whole: a large file is never held twice.
#include "notescore/description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "db_state.h"
#include "description_stream.h"
#include "json_reader.h"
#include "notescore/database.h"
#include "notescore/formula.h"
#include "notescore/timedate.h"
#include "notescore/value.h"

namespace notescore {

// Builds a live database, its collection, a selection table and column specs from JSON text.
// DescriptionParser walks the text once through a single JsonReader, so a method that reads a
// value must consume it whole before the next is asked for. It fills a Pending, which Load passes
// to CheckReferences and then to Commit; the references wait until the whole text is read because
// a view may stand before the notes it names. Errors travel as JsonFailure up to Load, which turns
// them into a DescriptionError. Item lists live in an arena, which has to move along with the
// notes.
std::string DescriptionError::ToString() const {
    std::ostringstream out;
    if (!file.empty()) {
        out << file << ":";
    }
    if (line > 0) {
        out << line << ":" << column << ": ";
    } else if (!file.empty()) {
        out << " ";
    }
    out << message;
    return out.str();
}

namespace {

using detail::HexId;
using detail::JsonFailure;
using detail::JsonKind;
using detail::JsonReader;
using detail::TextPos;

// A member name as a view, so that comparing it with a literal compares lengths first.
std::string_view Key(const std::string& key) {
    return key;
}

// The list must already hold at least two bytes. The low byte goes first, as EncodeValue writes
// its type word.
void PutTypeWord(detail::ItemBytes& bytes, uint16_t type) {
    bytes[0] = static_cast<uint8_t>(type & 0xFF);
    bytes[1] = static_cast<uint8_t>(type >> 8);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A reference as the file wrote it. The position is kept because the check for unknown notes runs
// after parsing, when the reader has moved on. For a category label the ID stays 0 until
// ResolveEntries gives it one.
struct EntryRef {
    uint32_t id = 0;
    TextPos pos;
    bool mayBeMissing = false;  // {"note": ..., "missing": true}
    bool isCategoryLabel = false;
};

// Members are destroyed in reverse order, so the arena would go before the notes whose lists are
// in it; the destructor clears the notes first. Copying is ruled out for the same tie between
// notes and arena.
struct Pending {
    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { notes.clear(); }  // before the arena their item lists are in

    std::string databaseTitle;
    std::string viewTitle;
    std::vector<ColumnSpec> columns;
    std::vector<detail::StoredNote> notes;
    std::unique_ptr<detail::NoteArena> arena = std::make_unique<detail::NoteArena>();
    // Runs parallel to notes, one position for each, and serves the message about a duplicate ID.
    // Commit drops it before it creates the database.
    std::vector<TextPos> notePos;                  // where each note starts
    // Has the very type of the database's own index, so that Commit can move it over without
    // rebuilding it.
    decltype(detail::Database::index) index;       // note ID -> position in notes
    // Tells a view without "entries", which shows every note, from one with an empty list, which
    // shows none.
    bool hasEntries = false;
    std::vector<EntryRef> entries;
    bool hasSelection = false;
    // Set by "selection": null, which leaves the loaded selection handle at 0. An absent or empty
    // selection still gets a table, with no IDs in it.
    bool selectionIsNull = false;
    std::vector<EntryRef> selection;
};

// Reads the description's members into a Pending; every error throws JsonFailure.
class DescriptionParser {
public:
    explicit DescriptionParser(std::string_view text) : json_(text), textBytes_(text.size()) {}
    // The file size serves only to estimate how many notes to make room for; 0 means unknown and
    // reserves nothing.
    DescriptionParser(std::FILE* file, std::size_t chunk, std::size_t fileBytes)
        : json_(file, chunk), textBytes_(fileBytes) {}

    // Members may come in any order, which is why nothing here compares the view or the selection
    // with the notes.
    void Parse(Pending& out) {
        json_.BeginObject();
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "title") {
                out.databaseTitle = ReadText("the database title");
            } else if (Key(key) == "notes") {
                ParseNotes(out);
            } else if (Key(key) == "view") {
                ParseView(out);
            } else if (Key(key) == "selection") {
                ParseSelection(out);
            } else {
                UnknownMember(keyPos, key, "the description", "title, notes, view, selection");
            }
        }
        // The loop ends with the outer object, so text after it would otherwise go unnoticed.
        json_.ExpectEnd();
    }

private:
    // Marked noreturn so that methods with a result may end in a call to it without a return
    // statement.
    [[noreturn]] void Fail(const TextPos& pos, std::string message) { json_.Fail(pos, std::move(message)); }

    // A misspelt member is refused instead of being ignored. The list of known names is plain
    // text: a new branch in a caller needs its name added there as well.
    [[noreturn]] void UnknownMember(const TextPos& pos, const std::string& key, const char* where, const char* known) {
        Fail(pos, "unknown member " + Quoted(key) + " in " + where + " (known: " + known + ")");
    }

    // Looks at the kind without consuming the value, so the caller still has to read it and an
    // error points at its start.
    void ExpectKind(JsonKind want, const char* what) {
        JsonKind kind = json_.Peek();
        if (kind != want) {
            Fail(json_.Here(), std::string(what) + " must be " + detail::JsonKindName(want) + ", not " + detail::JsonKindName(kind));
        }
    }

    // Lets a NUL through, which suits titles of the database and the view; callers whose text must
    // not hold one use ReadNulFreeText.
    std::string ReadText(const char* what) {
        ExpectKind(JsonKind::String, what);
        return json_.ReadString();
    }

    // The filter reads names, titles and formulas as C strings: a NUL would cut them short
    // (a column of item "A\u0000B" would show item "A"). Refused where the \u0000 stands.
    void RefuseNul(const char* what) {
        // Asks about the string read last, so it must run before another string or member name is
        // read.
        if (const TextPos* nul = json_.LastStringNul()) {
            Fail(*nul, std::string(what) + " must not hold a NUL (\\u0000): the filter reads it only up to the NUL "
                                           "(remove the \\u0000)");
        }
    }

    std::string ReadNulFreeText(const char* what) {
        std::string text = ReadText(what);
        RefuseNul(what);
        return text;
    }

    bool ReadFlag(const char* what) {
        ExpectKind(JsonKind::Bool, what);
        return json_.ReadBool();
    }

    // An integer within [low, high], as a JSON number or a "0x..." / decimal string.
    uint64_t ReadInteger(const char* what, uint64_t low, uint64_t high) {
        // Taken before the value is read, since afterwards the reader stands behind it.
        TextPos pos = json_.Here();
        JsonKind kind = json_.Peek();
        uint64_t value = 0;
        if (kind == JsonKind::Number) {
            double number = json_.ReadNumber();
            // Writing the first test as a negation also catches NaN. The bound is the largest
            // double below 2^64; converting anything larger to uint64_t would be undefined. A
            // value such as 1.5 fails the comparison with its floor.
            if (!(number >= 0) || number != std::floor(number) || number > 18446744073709549568.0) {
                Fail(pos, std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                              std::to_string(high));
            }
            value = static_cast<uint64_t>(number);
        } else if (kind == JsonKind::String) {
            std::string text = json_.ReadString();
            // The string form keeps all digits, where a JSON number read as a double loses
            // exactness above 2^53.
            if (!ParseIntegerText(text, value)) {
                Fail(pos, std::string(what) + " " + Quoted(text) + " is not a number (write 1234 or \"0x4D2\")");
            }
        } else {
            Fail(pos, std::string(what) + " must be a number or a \"0x...\" string, not " + detail::JsonKindName(kind));
        }
        // Both forms meet here, so the caller's limits hold for 1234 and "0x4D2" alike.
        if (value < low || value > high) {
            Fail(pos, std::string(what) + " " + std::to_string(value) + " is out of range (" + std::to_string(low) +
                          " to " + std::to_string(high) + ")");
        }
        return value;
    }

    // Accepts digits alone, with no sign or space. "0x4D2" is built up as 4, then 4 * 16 + 13 =
    // 77, then 77 * 16 + 2 = 1234.
    static bool ParseIntegerText(const std::string& text, uint64_t& value) {
        std::size_t i = 0;
        unsigned base = 10;
        // Asks for at least one character after the prefix; a bare "0x" is taken as decimal and
        // fails at the x.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            i = 2;
        }
        // Sixteen hexadecimal digits just fill 64 bits and sixteen decimal digits stay below
        // 10^16, so the loop cannot overflow. Leading zeros count towards the sixteen.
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
            value = value * base + digit;
        }
        return true;
    }

    // Lets 0 and IDs with bit 31 through, since view entries may use the latter; ReadNote refuses
    // both for a note itself.
    uint32_t ReadId(const char* what) {
        return static_cast<uint32_t>(ReadInteger(what, 0, 0xFFFFFFFFu));
    }

    TimeDate ReadTime(const char* what) {
        TextPos pos = json_.Here();
        ExpectKind(JsonKind::String, what);
        std::string_view text = json_.ReadStringView();
        TimeDate time{};
        if (!ParseIsoTime(text, time)) {
            Fail(pos, "bad time " + Quoted(text) + " (write \"2004-06-01\", \"2004-06-01 09:30\", \"09:30:15\" ...)");
        }
        return time;
    }

    double ReadNumberValue(const char* what) {
        ExpectKind(JsonKind::Number, what);
        return json_.ReadNumber();
    }

    // ---- notes ----

    void ParseNotes(Pending& out) {
        ExpectKind(JsonKind::Array, "\"notes\"");
        json_.BeginArray();
        // Room for the notes a text of this size holds when its notes are of a usual size, so
        // that a large description does not grow its lists step by step. Room never used is
        // never touched, so it costs address space only. (The note index grows as it goes: its
        // room is all touched, and would be wasted on a text of larger notes.)
        std::size_t expected = std::min(textBytes_ / kUsualNoteBytes, kMostNotesReserved);
        // A text of 1,048,576 bytes gets room for 8,192 notes. This is a guess and no limit: the
        // lists still grow past it.
        out.notes.reserve(expected);
        out.notePos.reserve(expected);
        while (json_.NextElement()) {
            TextPos start = json_.Here();
            TextPos idPos;
            detail::StoredNote note = ReadNote(*out.arena, idPos);
            // The size before the push is the position the note is about to take. If the ID is
            // already there, emplace changes nothing and hands back the first note's entry, whose
            // position finds its place in the file.
            auto [it, added] = out.index.emplace(note.id, out.notes.size());
            if (!added) {
                const TextPos& first = out.notePos[it->second];
                Fail(idPos, "duplicate note id " + HexId(note.id) + " (first used by the note at line " +
                                std::to_string(first.line) + ", column " + std::to_string(first.column) + ")");
            }
            // Both lists grow together, after the duplicate check, so that a position in the index
            // is good for either.
            out.notes.push_back(std::move(note));
            out.notePos.push_back(start);
        }
    }

    // One note, its items in `arena`; idPos is where its ID stands.
    detail::StoredNote ReadNote(detail::NoteArena& arena, TextPos& idPos) {
        TextPos start = json_.Here();
        ExpectKind(JsonKind::Object, "a note");
        json_.BeginObject();
        detail::StoredNote note;
        bool hasId = false;
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "id") {
                idPos = json_.Here();
                uint32_t id = ReadId("a note id");
                // AddNote keeps the same two rules, but loaded notes move into the database
                // without passing through it, so they are enforced here.
                if (id == 0) {
                    Fail(idPos, "a note id must not be 0");
                }
                if ((id & NOTEID_NOT_A_DOCUMENT) != 0) {
                    Fail(idPos, "note id " + HexId(id) +
                                    " has bit 31 set; such ids mark category entries and belong in the view's entries");
                }
                note.id = id;
                hasId = true;
            } else if (Key(key) == "created") {
                // A time left out stays at its default until Commit fills it in.
                note.created = ReadTime("\"created\"");
            } else if (Key(key) == "modified") {
                note.modified = ReadTime("\"modified\"");
            } else if (Key(key) == "items") {
                ParseItems(note, arena);
            } else {
                UnknownMember(keyPos, key, "a note", "id, created, modified, items");
            }
        }
        // Checked after the loop because the ID may stand behind the other members. The error
        // points at the note's start, as there is no ID to point at.
        if (!hasId) {
            Fail(start, "a note needs an \"id\"");
        }
        return note;
    }

    // A note's items are gathered in a list kept from note to note, then copied into the note
    // at their exact number, in the arena of the database being loaded.
    void ParseItems(detail::StoredNote& note, detail::NoteArena& arena) {
        ExpectKind(JsonKind::Object, "\"items\"");
        json_.BeginObject(false);  // names are checked here, ignoring case
        std::size_t count = 0;
        TextPos namePos;
        for (;;) {
            // Slots are added only when a note has more items than any before it; the others are
            // reused with the buffers of their names and bytes. As the list grows only here, the
            // reference below stays good for the whole round.
            if (count == items_.size()) {
                items_.emplace_back();
            }
            detail::StoredItem& item = items_[count];  // the name is read straight into it
            // At the end of the object this slot has not been counted, so it is not copied into
            // the note.
            if (!json_.NextMember(item.name, namePos)) {
                break;
            }
            if (item.name.empty()) {
                Fail(namePos, "an item name must not be empty");
            }
            RefuseNul("an item name");
            if (const detail::StoredItem* first = DuplicateItem(count)) {
                // The first wording is for the same spelling, the second for names such as
                // "Subject" and "SUBJECT", where the clash is less plain to see.
                Fail(namePos, first->name == item.name ? "duplicate member " + Quoted(item.name)
                                                       : "duplicate item " + Quoted(item.name) + " (item names ignore case)");
            }
            TextPos valuePos = json_.Here();
            if (!ParseItemBytes(item.bytes)) {
                Fail(valuePos, "item " + Quoted(item.name) +
                                   " is too large (at most 65,535 entries, each at most 65,535 bytes)");
            }
            // Counted only once the name and value are both in place; until then DuplicateItem
            // compares this slot with those before it.
            ++count;
        }
        // The count matters: slots beyond it may still hold items of earlier notes.
        note.items.AdoptIn(arena, items_.data(), count);
    }

    // The item before items_[count] that has its name, ignoring case, or nullptr. Many items
    // are checked through a map of their names in lower case.
    const detail::StoredItem* DuplicateItem(std::size_t count) {
        // Up to this many items are compared pair by pair, at most 0 + 1 + ... + 15 = 120
        // comparisons for a note, without building a map.
        constexpr std::size_t kFewItems = 16;
        if (count < kFewItems) {
            const std::string& name = items_[count].name;
            for (std::size_t i = 0; i < count; ++i) {
                // Names of other lengths never match: the common case is decided here.
                if (items_[i].name.size() == name.size() && detail::SameItemName(items_[i].name, name)) {
                    return &items_[i];
                }
            }
            return nullptr;
        }
        auto lower = [](std::string name) {
            for (char& c : name) {
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            return name;
        };
        // Reached once in a note, at its seventeenth item: the map is emptied of the last note's
        // names and filled with the sixteen already read. Later items each add themselves below,
        // so this relies on being called for every count in turn.
        if (count == kFewItems) {
            lowerNames_.clear();
            for (std::size_t i = 0; i < kFewItems; ++i) {
                lowerNames_.emplace(lower(items_[i].name), i);
            }
        }
        // One lookup both tests and records the name; if it is taken, the entry found gives the
        // earlier item's position.
        auto [it, added] = lowerNames_.emplace(lower(items_[count].name), count);
        return added ? nullptr : &items_[it->second];
    }

    // The stored bytes of an item value: texts and numbers, the most common, straight from
    // the reader; the others through their Value. False when the value cannot be laid out.
    bool ParseItemBytes(detail::ItemBytes& bytes) {
        // The slot may come from an earlier note, so its old bytes are dropped first.
        bytes.clear();
        switch (json_.Peek()) {
            case JsonKind::String: {
                std::string_view text = json_.ReadStringView();
                // The same layout EncodeValue gives a text, with no length or terminator: "hi"
                // takes 4 bytes, the type word and two characters.
                bytes.resize(2 + text.size());
                PutTypeWord(bytes, TYPE_TEXT);
                std::memcpy(bytes.data() + 2, text.data(), text.size());
                return true;
            }
            case JsonKind::Number: {
                double number = json_.ReadNumber();
                bytes.resize(10);
                PutTypeWord(bytes, TYPE_NUMBER);
                uint64_t bits = 0;
                std::memcpy(&bits, &number, sizeof bits);
                // Shifting takes the low byte first on any host, which matches the bytes
                // AppendDouble writes.
                for (std::size_t i = 0; i < 8; ++i) {
                    bytes[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
                }
                return true;
            }
            case JsonKind::Array:
                ParsePlainList(value_);
                return Encode(value_, bytes);
            case JsonKind::Object:
                ParseTypedValue(value_);
                // A raw value may carry the time type too, but then its times list is empty and
                // front() would have nothing to return. Such a value goes through Encode, which
                // copies its raw bytes.
                if (value_.type == TYPE_TIME && !value_.verbatim) {
                    bytes.resize(10);  // the most common typed value, laid out here
                    PutTypeWord(bytes, TYPE_TIME);
                    for (std::size_t i = 0; i < 8; ++i) {
                        // The index picks the word and then the byte in it: i = 5 takes innards[1]
                        // shifted right by 8. This is the order AppendTime uses.
                        bytes[2 + i] = static_cast<uint8_t>(value_.times.front().innards[i / 4] >> (8 * (i % 4)));
                    }
                    return true;
                }
                return Encode(value_, bytes);
            default:
                Fail(json_.Here(), "an item value is a text, a number, a list of texts or numbers, or an object such as "
                                   "{\"time\": \"2004-06-01\"}");
        }
    }

    // The other values are laid out by the value layer, into a list kept from item to item.
    bool Encode(const Value& value, detail::ItemBytes& bytes) {
        // A false result comes from a list or an entry too long for its 16-bit count or length.
        // The partly filled scratch list is then not copied to the item.
        if (!EncodeValue(value, encoded_)) {
            return false;
        }
        bytes = encoded_;
        return true;
    }

    // An empty value of the type, keeping the room its lists had, so that reading values
    // one after another allocates little.
    static Value& Reset(Value& value, uint16_t type) {
        // Unlike ResetValue this clears the texts as well, because the parsing methods append to
        // them.
        value.type = type;
        value.texts.clear();
        value.numbers.clear();
        value.numberRanges.clear();
        value.times.clear();
        value.timeRanges.clear();
        value.raw.clear();
        value.verbatim = false;
        return value;
    }

    // ["a", "b"] is a text list, [1, 2] a number list; [] an empty text list.
    void ParsePlainList(Value& value) {
        json_.BeginArray();
        // Starting as a text list gives [] its type; the first element may still turn it into a
        // number list.
        Reset(value, TYPE_TEXT_LIST);
        bool decided = false;
        while (json_.NextElement()) {
            TextPos pos = json_.Here();
            JsonKind kind = json_.Peek();
            if (!decided) {
                if (kind == JsonKind::Number) {
                    Reset(value, TYPE_NUMBER_RANGE);
                } else if (kind != JsonKind::String) {
                    Fail(pos, std::string("a list holds texts or numbers, not ") + detail::JsonKindName(kind) +
                                  " (write times as {\"times\": [...]})");
                }
                decided = true;
            }
            // From here on the type chosen by the first element rules, so [1, "a"] fails at "a"
            // and ["a", 1] fails at 1.
            if (value.type == TYPE_TEXT_LIST) {
                if (kind != JsonKind::String) {
                    Fail(pos, "this list holds texts; found " + std::string(detail::JsonKindName(kind)));
                }
                value.texts.push_back(json_.ReadString());
            } else {
                if (kind != JsonKind::Number) {
                    Fail(pos, "this list holds numbers; found " + std::string(detail::JsonKindName(kind)));
                }
                value.numbers.push_back(json_.ReadNumber());
            }
        }
    }

    // Holds a number or a text as it was written, because "ranges" may stand before the member
    // that tells which of the two the value wants.
    struct RangeBound {
        JsonKind kind = JsonKind::Null;
        TextPos pos;
        double number = 0;
        std::string text;
    };

    // Checks only that the shape is a list of pairs. Whether the bounds suit the value, and
    // whether a time text can be read, is settled by BoundNumber and BoundTime later.
    std::vector<std::pair<RangeBound, RangeBound>> ParseRanges() {
        ExpectKind(JsonKind::Array, "\"ranges\"");
        json_.BeginArray();
        std::vector<std::pair<RangeBound, RangeBound>> ranges;
        while (json_.NextElement()) {
            TextPos pairPos = json_.Here();
            ExpectKind(JsonKind::Array, "a range");
            json_.BeginArray();
            std::vector<RangeBound> bounds;
            while (json_.NextElement()) {
                RangeBound bound;
                bound.pos = json_.Here();
                bound.kind = json_.Peek();
                if (bound.kind == JsonKind::Number) {
                    bound.number = json_.ReadNumber();
                } else if (bound.kind == JsonKind::String) {
                    bound.text = json_.ReadString();
                } else {
                    Fail(bound.pos, "a range bound is a number or a time text");
                }
                bounds.push_back(std::move(bound));
            }
            // All bounds are gathered before they are counted, so [1] and [1, 2, 3] give the same
            // error, at the start of the pair.
            if (bounds.size() != 2) {
                Fail(pairPos, "a range is a pair [lower, upper]");
            }
            ranges.emplace_back(std::move(bounds[0]), std::move(bounds[1]));
        }
        return ranges;
    }

    double BoundNumber(const RangeBound& bound) {
        if (bound.kind != JsonKind::Number) {
            Fail(bound.pos, "the ranges of a number value hold numbers");
        }
        return bound.number;
    }

    // The text is turned into a time only here, so a bad one is reported at the position kept with
    // the bound.
    TimeDate BoundTime(const RangeBound& bound) {
        TimeDate time{};
        if (bound.kind != JsonKind::String) {
            Fail(bound.pos, "the ranges of a time value hold time texts");
        }
        if (!ParseIsoTime(bound.text, time)) {
            Fail(bound.pos, "bad time " + Quoted(bound.text) + " (write \"2004-06-01\", \"2004-06-01 09:30\" ...)");
        }
        return time;
    }

    // {"text"}, {"texts"}, {"number"}, {"numbers", "ranges"}, {"time"}, {"times", "ranges"},
    // {"type", "hex"}: exactly one kind per value.
    void ParseTypedValue(Value& value) {
        TextPos start = json_.Here();
        json_.BeginObject();
        Reset(value, TYPE_TEXT);
        std::string kindKey;
        bool hasRanges = false;
        std::vector<std::pair<RangeBound, RangeBound>> ranges;
        bool hasType = false;
        uint16_t rawType = 0;
        std::vector<uint8_t> rawBytes;
        bool hasHex = false;
        std::string key;
        TextPos keyPos;
        // Remembers the first member that names a kind and refuses a second one at its own
        // position, which the captured keyPos holds. "ranges" and "hex" do not claim, as they
        // stand beside another member.
        auto claim = [&](const std::string& k) {
            if (!kindKey.empty()) {
                Fail(keyPos, "a value has one kind: " + Quoted(kindKey) + " and " + Quoted(k) + " cannot be combined");
            }
            kindKey = k;
        };
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "text") {
                claim(key);
                Reset(value, TYPE_TEXT).texts.push_back(ReadText("\"text\""));
            } else if (Key(key) == "texts") {
                claim(key);
                Reset(value, TYPE_TEXT_LIST);
                ExpectKind(JsonKind::Array, "\"texts\"");
                json_.BeginArray();
                while (json_.NextElement()) {
                    value.texts.push_back(ReadText("a text list entry"));
                }
            } else if (Key(key) == "number") {
                claim(key);
                Reset(value, TYPE_NUMBER).numbers.push_back(ReadNumberValue("\"number\""));
            } else if (Key(key) == "numbers") {
                claim(key);
                Reset(value, TYPE_NUMBER_RANGE);
                ExpectKind(JsonKind::Array, "\"numbers\"");
                json_.BeginArray();
                while (json_.NextElement()) {
                    value.numbers.push_back(ReadNumberValue("a number list entry"));
                }
            } else if (Key(key) == "time") {
                claim(key);
                Reset(value, TYPE_TIME).times.push_back(ReadTime("\"time\""));
            } else if (Key(key) == "times") {
                claim(key);
                Reset(value, TYPE_TIME_RANGE);
                ExpectKind(JsonKind::Array, "\"times\"");
                json_.BeginArray();
                while (json_.NextElement()) {
                    value.times.push_back(ReadTime("a time list entry"));
                }
            } else if (Key(key) == "ranges") {
                hasRanges = true;
                // Kept aside until the loop is over: a "numbers" or "times" member further on
                // resets the value and would wipe ranges already stored in it.
                ranges = ParseRanges();
            } else if (Key(key) == "type") {
                claim(key);
                hasType = true;
                // Held in a local together with the hex bytes, since "type" and "hex" may come in
                // either order.
                rawType = static_cast<uint16_t>(ReadInteger("an item type", 0, 0xFFFF));
            } else if (Key(key) == "hex") {
                hasHex = true;
                // Errors inside the digits are reported at the start of the string, not at the
                // digit.
                TextPos pos = json_.Here();
                rawBytes = ParseHex(ReadText("\"hex\""), pos);
            } else {
                UnknownMember(keyPos, key, "an item value", "text, texts, number, numbers, time, times, ranges, type, hex");
            }
        }
        // The reverse is accepted: a "type" without "hex" is a raw value with no payload, stored
        // as its type word alone.
        if (hasHex && !hasType) {
            Fail(start, "\"hex\" needs a \"type\" beside it");
        }
        if (hasType) {
            if (hasRanges) {
                Fail(start, "a raw value (\"type\") has no \"ranges\"; write its bytes in \"hex\"");
            }
            Reset(value, rawType).raw = std::move(rawBytes);
            // Must follow the Reset, which turns the mark off. It makes EncodeValue write the
            // bytes as given even when the type is one with its own layout.
            value.verbatim = true;
            return;
        }
        if (kindKey.empty()) {
            if (!hasRanges) {
                Fail(start, "an item value object needs one of text, texts, number, numbers, time, times or type");
            }
            // Ranges alone: their bounds say whether they are numbers or times.
            bool times = !ranges.empty() && ranges.front().first.kind == JsonKind::String;
            // Only the first pair's lower bound decides: [["2004-06-01", "2004-06-02"]] makes a
            // time list, [[1, 2]] a number list, and an empty "ranges" a number list too. A later
            // pair of the other kind then fails in BoundNumber or BoundTime.
            Reset(value, times ? TYPE_TIME_RANGE : TYPE_NUMBER_RANGE);
            kindKey = times ? "times" : "numbers";
        }
        if (hasRanges) {
            // Only the list types have ranges; with a single "number", a single "time" or texts
            // the last branch refuses them, even when the list of ranges is empty.
            if (value.type == TYPE_NUMBER_RANGE) {
                for (const auto& [lower, upper] : ranges) {
                    double low = BoundNumber(lower);  // the lower bound's error comes first
                    value.numberRanges.emplace_back(low, BoundNumber(upper));
                }
            } else if (value.type == TYPE_TIME_RANGE) {
                for (const auto& [lower, upper] : ranges) {
                    TimeDate low = BoundTime(lower);
                    value.timeRanges.emplace_back(low, BoundTime(upper));
                }
            } else {
                Fail(start, "\"ranges\" go with \"numbers\" or \"times\", not with " + Quoted(kindKey));
            }
        }
    }

    // Pairs digits into bytes and skips spaces wherever they stand, so "01 0A FF" and "010AFF"
    // give the same three bytes. An empty text gives no bytes.
    std::vector<uint8_t> ParseHex(const std::string& text, const TextPos& pos) {
        std::vector<uint8_t> bytes;
        // The first digit of a pair waiting for its second, or -1 when none is waiting.
        int high = -1;
        for (char c : text) {
            if (c == ' ') {
                continue;
            }
            int digit = (c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) {
                Fail(pos, "\"hex\" holds hexadecimal digit pairs such as \"01 0A FF\"");
            }
            if (high < 0) {
                high = digit;
            } else {
                // For "0A" this is 0 * 16 + 10 = 10; for "FF" it is 15 * 16 + 15 = 255.
                bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
                high = -1;
            }
        }
        if (high >= 0) {
            Fail(pos, "\"hex\" has an odd number of digits");
        }
        return bytes;
    }

    // ---- the view ----

    void ParseView(Pending& out) {
        ExpectKind(JsonKind::Object, "\"view\"");
        json_.BeginObject();
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "title") {
                out.viewTitle = ReadText("the view title");
            } else if (Key(key) == "columns") {
                ExpectKind(JsonKind::Array, "\"columns\"");
                json_.BeginArray();
                while (json_.NextElement()) {
                    TextPos pos = json_.Here();
                    // Tested before the column is read, so the 65,536th is refused at its own
                    // place.
                    if (out.columns.size() == 0xFFFF) {
                        Fail(pos, "a view has at most 65,535 columns");
                    }
                    out.columns.push_back(ParseColumn());
                }
            } else if (Key(key) == "entries") {
                // Set before the list is read, so that an empty one is still told from one left
                // out.
                out.hasEntries = true;
                ExpectKind(JsonKind::Array, "\"entries\"");
                json_.BeginArray();
                while (json_.NextElement()) {
                    out.entries.push_back(ParseEntry(true));
                }
            } else {
                UnknownMember(keyPos, key, "the view", "title, columns, entries");
            }
        }
    }

    ColumnSpec ParseColumn() {
        ExpectKind(JsonKind::Object, "a column");
        json_.BeginObject();
        ColumnSpec column;
        // Both formats have their defaults before any member is read, so a column that names
        // neither is still complete.
        column.numberFormat = NumberFormat{{0, NUMBER_GENERAL, 0, 0}};
        column.timeFormat = DefaultTimeFormat();
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "title") {
                column.title = ReadNulFreeText("a column title");
            } else if (Key(key) == "item") {
                column.itemName = ReadNulFreeText("a column's item name");
            } else if (Key(key) == "formula") {
                // A formula that does not compile could never reach a column descriptor:
                // say so here, where the file can be mended.
                TextPos pos = json_.Here();
                column.formula = ReadNulFreeText("a column formula");
                FormulaError formulaError;
                // The compiled bytes are not kept; only whether there are any matters here. An
                // empty formula is let through uncompiled and stays empty.
                if (!column.formula.empty() && CompileFormulaBytes(column.formula, &formulaError).empty()) {
                    Fail(pos, "the formula does not compile: " + formulaError.message);
                }
            } else if (Key(key) == "flags") {
                // Keeps the bit an earlier "fixedNumbers": true has set, which a plain assignment
                // of the flags would drop.
                column.flags = static_cast<uint32_t>(ReadInteger("column flags", 0, 0xFFFFFFFFu)) |
                               (column.flags & kColumnFlagFixedNumbers);
            } else if (Key(key) == "fixedNumbers") {
                if (ReadFlag("\"fixedNumbers\"")) {
                    column.flags |= kColumnFlagFixedNumbers;
                } else {
                    column.flags &= ~kColumnFlagFixedNumbers;
                }
            } else if (Key(key) == "numberFormat") {
                ReadFormatBytes(column.numberFormat.bytes, true);
            } else if (Key(key) == "timeFormat") {
                ReadFormatBytes(column.timeFormat.bytes, false);
            } else {
                UnknownMember(keyPos, key, "a column",
                              "title, item, formula, flags, fixedNumbers, numberFormat, timeFormat");
            }
        }
        return column;
    }

    struct Name {
        const char* name;
        uint8_t code;
    };

    // A number is taken as the code itself, whether or not the table lists it. A name must match
    // exactly, including case; the names passed on the way are collected for the error message.
    uint8_t ReadNamedCode(const char* what, const std::vector<Name>& names) {
        TextPos pos = json_.Here();
        if (json_.Peek() == JsonKind::Number) {
            return static_cast<uint8_t>(ReadInteger(what, 0, 255));
        }
        std::string text = ReadText(what);
        std::string known;
        for (const Name& n : names) {
            if (text == n.name) {
                return n.code;
            }
            known += (known.empty() ? "" : ", ") + std::string(n.name);
        }
        Fail(pos, "unknown " + std::string(what) + " " + Quoted(text) + " (known: " + known + ")");
    }

    // A format as its four bytes [b0, b1, b2, b3] or as named parts.
    void ReadFormatBytes(uint8_t (&bytes)[4], bool isNumber) {
        TextPos start = json_.Here();
        JsonKind kind = json_.Peek();
        if (kind == JsonKind::Array) {
            json_.BeginArray();
            std::size_t n = 0;
            while (json_.NextElement()) {
                TextPos pos = json_.Here();
                uint8_t b = static_cast<uint8_t>(ReadInteger("a format byte", 0, 255));
                // Refuses a fifth element before anything is stored, so the write below stays
                // within the four bytes.
                if (n >= 4) {
                    Fail(pos, "a format has exactly four bytes");
                }
                bytes[n++] = b;
            }
            // Too few are noticed only at the end of the list, so the error points at its start.
            if (n != 4) {
                Fail(start, "a format has exactly four bytes");
            }
            return;
        }
        if (kind != JsonKind::Object) {
            Fail(start, std::string(isNumber ? "\"numberFormat\"" : "\"timeFormat\"") +
                            " is an object of named parts or an array of four bytes");
        }
        json_.BeginObject();
        std::string key;
        TextPos keyPos;
        // The object form starts from the defaults again, so a part left out has its default value
        // and not what the array held before.
        if (isNumber) {
            bytes[0] = 0;
            bytes[1] = NUMBER_GENERAL;
            bytes[2] = 0;
            bytes[3] = 0;
        } else {
            TimeFormat def = DefaultTimeFormat();
            for (int i = 0; i < 4; ++i) bytes[i] = def.bytes[i];
        }
        // The third byte of a number format is a set of bits, so each flag changes its own bit and
        // leaves the others: separators and percent can both be on.
        auto attribute = [&](uint8_t bit, const char* what) {
            if (ReadFlag(what)) {
                bytes[2] = static_cast<uint8_t>(bytes[2] | bit);
            } else {
                bytes[2] = static_cast<uint8_t>(bytes[2] & ~bit);
            }
        };
        while (json_.NextMember(key, keyPos)) {
            // The branches test the kind of format as well as the name, so that "digits" in a time
            // format ends as an unknown member instead of changing a byte that means something
            // else there.
            if (isNumber && Key(key) == "style") {
                bytes[1] = ReadNamedCode("number style", {{"general", NUMBER_GENERAL},
                                                          {"fixed", NUMBER_FIXED},
                                                          {"scientific", NUMBER_SCIENTIFIC},
                                                          {"currency", NUMBER_CURRENCY}});
            } else if (isNumber && Key(key) == "digits") {
                bytes[0] = static_cast<uint8_t>(ReadInteger("\"digits\"", 0, NUMBER_MAX_DIGITS));
            } else if (isNumber && Key(key) == "separators") {
                attribute(NUMBER_PUNCTUATED, "\"separators\"");
            } else if (isNumber && Key(key) == "parentheses") {
                attribute(NUMBER_PARENS, "\"parentheses\"");
            } else if (isNumber && Key(key) == "percent") {
                attribute(NUMBER_PERCENT, "\"percent\"");
            } else if (!isNumber && Key(key) == "date") {
                bytes[0] = ReadNamedCode("date part", {{"full", TIME_DATE_FULL},
                                                       {"shortYear", TIME_DATE_SHORT_YEAR},
                                                       {"monthDay", TIME_DATE_MONTH_DAY},
                                                       {"monthYear", TIME_DATE_MONTH_YEAR},
                                                       {"iso", TIME_DATE_ISO}});
            } else if (!isNumber && Key(key) == "time") {
                bytes[1] = ReadNamedCode("time part", {{"hms", TIME_CLOCK_HMS},
                                                       {"hm", TIME_CLOCK_HM},
                                                       {"h", TIME_CLOCK_H},
                                                       {"hmsHundredths", TIME_CLOCK_HMS_HUNDREDTHS},
                                                       {"hms12", TIME_CLOCK_HMS_12},
                                                       {"hm12", TIME_CLOCK_HM_12},
                                                       {"h12", TIME_CLOCK_H_12}});
            } else if (!isNumber && Key(key) == "zone") {
                // In a time format the third byte is one code, not a set of bits, so it is
                // replaced whole.
                bytes[2] = ReadNamedCode("zone part", {{"never", TIME_ZONE_NEVER}, {"utc", TIME_ZONE_UTC}});
            } else if (!isNumber && Key(key) == "show") {
                bytes[3] = ReadNamedCode("show part", {{"dateTime", TIME_SHOW_DATE_TIME},
                                                       {"date", TIME_SHOW_DATE},
                                                       {"time", TIME_SHOW_TIME}});
            } else if (isNumber) {
                UnknownMember(keyPos, key, "a number format", "style, digits, separators, parentheses, percent");
            } else {
                UnknownMember(keyPos, key, "a time format", "date, time, zone, show");
            }
        }
    }

    // A view entry or a selected ID: an ID (number or string), {"note": id, "missing": bool}
    // or, in the view, {"category": "label"}.
    EntryRef ParseEntry(bool inView) {
        EntryRef ref;
        const TextPos start = json_.Here();
        ref.pos = start;
        JsonKind kind = json_.Peek();
        if (kind != JsonKind::Object) {
            // Both kinds are let through because ReadId takes an ID in either form, such as 1234
            // or "0x4D2".
            if (kind != JsonKind::Number && kind != JsonKind::String) {
                Fail(ref.pos, std::string(inView ? "a view entry" : "a selected entry") +
                                  " is a note id, {\"note\": id}" + (inView ? " or {\"category\": \"...\"}" : "") +
                                  ", not " + detail::JsonKindName(kind));
            }
            ref.id = ReadId("a note id");
            return ref;
        }
        json_.BeginObject();
        bool hasNote = false;
        bool hasCategory = false;
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "note") {
                // Moves the position from the object to the ID itself, so that a complaint about
                // an unknown note points there.
                ref.pos = json_.Here();
                ref.id = ReadId("a note id");
                hasNote = true;
            } else if (Key(key) == "missing") {
                ref.mayBeMissing = ReadFlag("\"missing\"");
            } else if (inView && Key(key) == "category") {
                // The label is read to move past it and to check that it is a text; only the fact
                // that the entry is a category is kept.
                ReadText("a category label");
                hasCategory = true;
            } else {
                UnknownMember(keyPos, key, inView ? "a view entry" : "a selected entry",
                              inView ? "note, missing, category" : "note, missing");
            }
        }
        // The two are equal when both or neither were given, and either case is an error. For a
        // selection hasCategory stays false, so this simply demands a "note".
        if (hasNote == hasCategory) {
            Fail(start, inView ? "a view entry object has either \"note\" or \"category\""
                                 : "a selected entry object needs \"note\"");
        }
        ref.isCategoryLabel = hasCategory;
        return ref;
    }

    void ParseSelection(Pending& out) {
        out.hasSelection = true;
        if (json_.Peek() == JsonKind::Null) {
            // The null has to be consumed even though it carries nothing, or the reader would
            // still stand on it at the next member.
            json_.ReadNull();
            out.selectionIsNull = true;
            return;
        }
        ExpectKind(JsonKind::Array, "\"selection\"");
        json_.BeginArray();
        while (json_.NextElement()) {
            out.selection.push_back(ParseEntry(false));
        }
    }

    JsonReader json_;
    std::vector<detail::StoredItem> items_;     // the items of the note being read
    // With 128 bytes to a note, the cap below of 4,194,304 notes is reached by a text of 512 MiB;
    // larger ones reserve no more than that.
    static constexpr std::size_t kUsualNoteBytes = 128;
    static constexpr std::size_t kMostNotesReserved = std::size_t{1} << 22;
    std::size_t textBytes_ = 0;                 // the size of the whole text, when known
    Value value_;                               // the value being read, when not a text or number
    std::vector<uint8_t> encoded_;              // its bytes
    std::unordered_map<std::string, std::size_t> lowerNames_;  // of a note with many items
};

// Every reference to a note must name a note of the file (unless marked missing).
void CheckReferences(const Pending& pending, const std::vector<EntryRef>& refs, const char* where) {
    for (const EntryRef& ref : refs) {
        // An ID with bit 31 set can never be in the index, since ReadNote refuses it for a note,
        // so it is passed over here as a category entry.
        if (ref.isCategoryLabel || ref.mayBeMissing || (ref.id & NOTEID_NOT_A_DOCUMENT) != 0) {
            continue;
        }
        if (pending.index.count(ref.id) == 0) {
            throw JsonFailure{ref.pos, std::string(where) + " names note " + HexId(ref.id) +
                                           ", which the file does not define (mark it {\"note\": " +
                                           std::to_string(ref.id) + ", \"missing\": true} if that is meant)"};
        }
    }
}

// Category labels get bit-31 IDs of their own, distinct from the ones the file writes.
std::vector<NoteId> ResolveEntries(const Pending& pending) {
    std::vector<NoteId> entries;
    // Without "entries" the view shows each note once, in the order of the file.
    if (!pending.hasEntries) {
        for (const auto& note : pending.notes) {
            entries.push_back(note.id);
        }
        return entries;
    }
    // The IDs written in the file are gathered before any label gets one, because an entry further
    // down may use the very ID a label would be given.
    std::unordered_set<NoteId> taken;
    for (const EntryRef& ref : pending.entries) {
        if (!ref.isCategoryLabel) {
            taken.insert(ref.id);
        }
    }
    NoteId nextCategory = NOTEID_NOT_A_DOCUMENT | 1u;
    for (const EntryRef& ref : pending.entries) {
        if (ref.isCategoryLabel) {
            // With the entries label, 0x80000001, label, the first label skips the taken ID and
            // gets 0x80000002, and the second gets 0x80000003.
            while (taken.count(nextCategory) != 0) {
                ++nextCategory;
            }
            entries.push_back(nextCategory++);
        } else {
            entries.push_back(ref.id);
        }
    }
    return entries;
}

// Creation cannot fail once the pending model is checked. The notes and their index move
// into the database as they are.
void Commit(Pending& pending, LoadedDescription& out) {
    const TimeDate now = CurrentTime();  // every note of the load left without a time gets the same
    for (auto& note : pending.notes) {
        detail::FillMissingTimes(note, now);
    }
    // Must come before the notes are moved out below, since a view without entries takes its IDs
    // from them.
    std::vector<NoteId> entries = ResolveEntries(pending);
    pending.notePos = {};
    uint32_t handle = CreateDatabase(pending.databaseTitle);
    detail::Database& db = *detail::FindDatabase(handle);
    db.notes = std::move(pending.notes);
    // Moving the pointer leaves the arena itself where it is, so the item lists of the notes just
    // moved still point into it. It has to go along: left in the pending model it would be
    // destroyed when Load returns.
    db.arena = std::move(pending.arena);
    // The positions in the index still hold, as the notes were moved as one list in the same
    // order.
    db.index = std::move(pending.index);
    out = LoadedDescription{};
    out.database = handle;
    out.collection = CreateCollection(handle, std::move(entries));
    // For a null selection the handle stays 0, which UnloadDescription takes to mean there is no
    // table to destroy.
    if (!pending.selectionIsNull) {
        std::vector<NoteId> ids;
        ids.reserve(pending.selection.size());
        for (const EntryRef& ref : pending.selection) {
            ids.push_back(ref.id);
        }
        out.selection = HostCreateIdTable(ids);
    }
    // Moved only now because CreateDatabase needed the title; it took a copy of its own.
    out.databaseTitle = std::move(pending.databaseTitle);
    out.viewTitle = std::move(pending.viewTitle);
    out.columns = std::move(pending.columns);
}

// Parses, checks and commits; a failure fills the error and leaves nothing.
bool Load(DescriptionParser& parser, LoadedDescription& out, DescriptionError* error) {
    // Everything read so far belongs to this local, so returning on a failure frees it all, and
    // out has not been touched yet.
    Pending pending;
    try {
        parser.Parse(pending);
        CheckReferences(pending, pending.entries, "the view entry");
        CheckReferences(pending, pending.selection, "the selected entry");
    } catch (const JsonFailure& failure) {
        // The error may be null when the caller wants only the result. The file name is not known
        // here; LoadDescriptionFile adds it.
        if (error != nullptr) {
            error->line = failure.pos.line;
            error->column = failure.pos.column;
            error->message = failure.message;
        }
        return false;
    }
    Commit(pending, out);
    return true;
}

}  // namespace

bool LoadDescription(std::string_view text, LoadedDescription& out, DescriptionError* error) {
    DescriptionParser parser(text);
    return Load(parser, out, error);
}

namespace detail {

// The stream remains the caller's to close.
bool LoadDescriptionStream(std::FILE* file, std::size_t chunk, LoadedDescription& out, DescriptionError* error,
                           std::size_t fileBytes) {
    DescriptionParser parser(file, chunk, fileBytes);
    return Load(parser, out, error);
}

}  // namespace detail

bool LoadDescriptionFile(const std::string& path, LoadedDescription& out, DescriptionError* error) {
    // With an error code the test returns false instead of throwing, so a path that does not exist
    // goes on to fopen and is reported there. Folders are caught first because some platforms let
    // fopen open one and fail only when it is read.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        if (error != nullptr) {
            *error = DescriptionError{path, 0, 0, "cannot read the file: it is a folder"};
        }
        return false;
    }
    // Read in pieces: the file is never in memory whole beside the database built from it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    // When fopen fails the pointer is null, and unique_ptr does not call fclose on null.
    if (file == nullptr) {
        if (error != nullptr) {
            *error = DescriptionError{path, 0, 0, "cannot read the file"};
        }
        return false;
    }
    // Something without a size, such as a pipe, is still read: its size counts as 0 and no room is
    // reserved in advance.
    std::error_code noSize;
    auto bytes = std::filesystem::file_size(path, noSize);
    const std::size_t fileBytes = noSize ? 0 : static_cast<std::size_t>(bytes);
    bool loaded = detail::LoadDescriptionStream(file.get(), detail::JsonReader::kFileChunk, out, error, fileBytes);
    // With the path added, ToString gives path:line:column: message, for example notes.json:3:7:
    // and the text.
    if (!loaded && error != nullptr) {
        error->file = path;
    }
    return loaded;
}

// Takes the column count and array from the separate HostColumns, not from the column specs in the
// loaded description. The call at the end goes to the overload that takes the fields.
std::vector<uint8_t> BuildViewRecord(const LoadedDescription& loaded, const HostColumns& columns) {
    ViewRecordFields fields;
    fields.database = loaded.database;
    fields.collection = loaded.collection;
    fields.selection = loaded.selection;
    fields.columnCount = columns.Count();
    fields.columnArray = columns.ArrayHandle();
    return BuildViewRecord(fields);
}

// The collection needs no call of its own, since DeleteDatabase also removes the collections of
// the database. The selection table is separate and is destroyed here. Resetting the struct at the
// end keeps the dead handles from being used again.
void UnloadDescription(LoadedDescription& loaded) {
    DeleteDatabase(loaded.database);
    if (loaded.selection != 0) {
        HostDestroyIdTable(loaded.selection);
    }
    loaded = LoadedDescription{};
}

}  // namespace notescore
