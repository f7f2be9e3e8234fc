// The notes of a description: {"id", "created", "modified", "items"} each, the item names
// checked for duplicates ignoring case, the values read by ItemValueReader.
#include "notes_reader.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/db_state.h"
#include "item_value_reader.h"
#include "seeded_hash.h"
#include "utf8_text.h"

namespace notescore::detail {

namespace {

constexpr std::size_t kUsualNoteBytes = 128;
// A 64-bit process reserves room for all the notes of even a very large file, so that its
// lists are never copied into larger ones (which would touch their memory twice); a 32-bit
// one keeps to what its address space can spare.
constexpr std::size_t kMostNotesReserved = sizeof(void*) >= 8 ? std::size_t{1} << 26 : std::size_t{1} << 22;

class NotesReader {
public:
    explicit NotesReader(DescriptionReader& in) : in_(in), values_(in) {}

    void ReadAll(std::size_t textBytes, PendingDescription& out) {
        JsonReader& json = in_.json;
        in_.ExpectKind(JsonKind::Array, "\"notes\"");
        json.BeginArray();
        // Room for the notes a text of this size holds when its notes are of a usual size, so
        // that a large description does not grow its lists step by step. Room never used is
        // never touched, so it costs address space only. (The note index grows as it goes: its
        // room is all touched, and would be wasted on a text of larger notes.)
        std::size_t expected = std::min(textBytes / kUsualNoteBytes, kMostNotesReserved);
        out.notes.reserve(expected);
        out.notePos.reserve(expected);
        while (json.NextElement()) {
            TextPos start = json.Here();
            TextPos idPos;
            StoredNote note = ReadNote(*out.arena, idPos);
            auto [it, added] = out.index.emplace(note.id, out.notes.size());
            if (!added) {
                const TextPos& first = out.notePos[it->second];
                in_.Fail(idPos, "duplicate note id " + HexId(note.id) + " (first used by the note at line " +
                                    std::to_string(first.line) + ", column " + std::to_string(first.column) + ")");
            }
            out.notes.push_back(std::move(note));
            out.notePos.push_back(start);
        }
    }

private:
    // One note, its items in `arena`; idPos is where its ID stands.
    StoredNote ReadNote(NoteArena& arena, TextPos& idPos) {
        JsonReader& json = in_.json;
        TextPos start = json.Here();
        in_.ExpectKind(JsonKind::Object, "a note");
        json.BeginObject();
        StoredNote note;
        bool hasId = false;
        std::string key;
        TextPos keyPos;
        while (json.NextMember(key, keyPos)) {
            if (Key(key) == "id") {
                idPos = json.Here();
                uint32_t id = in_.ReadId("a note id");
                if (id == 0) {
                    in_.Fail(idPos, "a note id must not be 0");
                }
                if ((id & NOTEID_NOT_A_DOCUMENT) != 0) {
                    in_.Fail(idPos,
                             "note id " + HexId(id) +
                                 " has bit 31 set; such ids mark category entries and belong in the view's entries");
                }
                note.id = id;
                hasId = true;
            } else if (Key(key) == "created") {
                note.created = in_.ReadTime("\"created\"");
            } else if (Key(key) == "modified") {
                note.modified = in_.ReadTime("\"modified\"");
            } else if (Key(key) == "items") {
                ReadItems(note, arena);
            } else {
                in_.UnknownMember(keyPos, key, "a note", "id, created, modified, items");
            }
        }
        if (!hasId) {
            in_.Fail(start, "a note needs an \"id\"");
        }
        return note;
    }

    // A note's items are gathered in a list kept from note to note, then copied into the note
    // at their exact number, in the arena of the database being loaded.
    void ReadItems(StoredNote& note, NoteArena& arena) {
        JsonReader& json = in_.json;
        in_.ExpectKind(JsonKind::Object, "\"items\"");
        json.BeginObject(false);  // names are checked here, ignoring case
        std::size_t count = 0;
        TextPos namePos;
        for (;;) {
            if (count == items_.size()) {
                items_.emplace_back();
            }
            StagedItem& item = items_[count];  // the name is read straight into it
            if (!json.NextMember(item.name, namePos)) {
                break;
            }
            if (item.name.empty()) {
                in_.Fail(namePos, "an item name must not be empty");
            }
            in_.RefuseNul("an item name");
            if (const StagedItem* first = DuplicateItem(count)) {
                in_.Fail(namePos, first->name == item.name
                                      ? "duplicate member " + Quoted(item.name)
                                      : "duplicate item " + Quoted(item.name) + " (item names ignore case)");
            }
            TextPos valuePos = json.Here();
            if (!values_.ReadBytes(item.bytes)) {
                in_.Fail(valuePos, "item " + Quoted(item.name) +
                                       " is too large (at most 65,535 entries, each at most 65,535 bytes)");
            }
            ++count;
        }
        note.items.AdoptIn(arena, items_.data(), count);
    }

    // The item before items_[count] that has its name, ignoring case, or nullptr. Many items
    // are checked through a map of their names in lower case.
    const StagedItem* DuplicateItem(std::size_t count) {
        constexpr std::size_t kFewItems = 16;
        if (count < kFewItems) {
            const std::string& name = items_[count].name;
            for (std::size_t i = 0; i < count; ++i) {
                if (SameItemName(items_[i].name, name)) {
                    return &items_[i];
                }
            }
            return nullptr;
        }
        auto lower = [](const std::string& name) { return utf8::FoldName(name); };
        if (count == kFewItems) {
            lowerNames_.clear();
            for (std::size_t i = 0; i < kFewItems; ++i) {
                lowerNames_.emplace(lower(items_[i].name), i);
            }
        }
        auto [it, added] = lowerNames_.emplace(lower(items_[count].name), count);
        return added ? nullptr : &items_[it->second];
    }

    DescriptionReader& in_;
    ItemValueReader values_;
    std::vector<StagedItem> items_;                                            // the items of the note being read
    std::unordered_map<std::string, std::size_t, SeededTextHash> lowerNames_;  // of a note with many items
};

}  // namespace

void ReadNotes(DescriptionReader& in, std::size_t textBytes, PendingDescription& out) {
    NotesReader(in).ReadAll(textBytes, out);
}

}  // namespace notescore::detail
