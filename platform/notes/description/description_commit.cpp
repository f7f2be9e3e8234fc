// Checking a pending description's references, then creating what it describes.
#include "description_commit.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/db_state.h"
#include "notescore/database.h"
#include "notescore/timedate.h"
#include "seeded_hash.h"

namespace notescore::detail {

namespace {

// Each of refs names a note of the file, or is marked missing, or is a category.
void CheckEntries(const PendingDescription& pending, const std::vector<EntryRef>& refs, const char* where) {
    for (const EntryRef& ref : refs) {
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
std::vector<NoteId> ResolveEntries(const PendingDescription& pending) {
    std::vector<NoteId> entries;
    if (!pending.hasEntries) {
        for (const auto& note : pending.notes) {
            entries.push_back(note.id);
        }
        return entries;
    }
    // The IDs the file gives, hashed under the process's key: the file chooses them. Only a
    // view with category entries needs them.
    std::unordered_set<NoteId, SeededIntegerHash> taken;
    if (std::any_of(pending.entries.begin(), pending.entries.end(),
                    [](const EntryRef& ref) { return ref.isCategoryLabel; })) {
        for (const EntryRef& ref : pending.entries) {
            if (!ref.isCategoryLabel) {
                taken.insert(ref.id);
            }
        }
    }
    NoteId nextCategory = NOTEID_NOT_A_DOCUMENT | 1u;
    for (const EntryRef& ref : pending.entries) {
        if (ref.isCategoryLabel) {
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

}  // namespace

void CheckReferences(const PendingDescription& pending) {
    CheckEntries(pending, pending.entries, "the view entry");
    CheckEntries(pending, pending.selection, "the selected entry");
}

void Commit(PendingDescription& pending, LoadedDescription& out) {
    const TimeDate now = CurrentTime();  // every note of the load left without a time gets the same
    for (auto& note : pending.notes) {
        FillMissingTimes(note, now);
    }
    std::vector<NoteId> entries = ResolveEntries(pending);
    std::vector<NoteId> ids;
    ids.reserve(pending.selection.size());
    for (const EntryRef& ref : pending.selection) {
        ids.push_back(ref.id);
    }
    pending.notePos = {};
    // What can run out of memory comes before the notes move: a database made so far is
    // deleted (with its collection), and the pending description is left whole.
    uint32_t handle = CreateDatabase(pending.databaseTitle);
    uint16_t collection = 0;
    uint32_t selection = 0;
    try {
        collection = CreateCollection(handle, std::move(entries));
        if (!pending.selectionIsNull) {
            selection = HostCreateIdTable(ids);
        }
    } catch (const std::bad_alloc&) {
        DeleteDatabase(handle);
        throw;
    }
    Database& db = *FindDatabase(handle);
    db.notes = std::move(pending.notes);
    db.arena = std::move(pending.arena);
    db.index = std::move(pending.index);
    out = LoadedDescription{};
    out.database = handle;
    out.collection = collection;
    out.selection = selection;
    out.databaseTitle = std::move(pending.databaseTitle);
    out.viewTitle = std::move(pending.viewTitle);
    out.columns = std::move(pending.columns);
    out.compiledFormulas = std::move(pending.compiledFormulas);
    out.columnPlaces = std::move(pending.columnPlaces);
}

}  // namespace notescore::detail
