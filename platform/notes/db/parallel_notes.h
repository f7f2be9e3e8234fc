// Internal: the notes array of a large description read on several threads.
//
// The file is read a window at a time (1 MiB per thread), so it is never in memory whole.
// Each window is cut into one stretch per thread; a stretch after the first starts at the
// first ',' that stands before a '{' and a '"', which in a good description is where a note
// starts. The threads read their stretches at once, each into a room of its own; then the
// stretches are taken in order, each only if it starts where the one before it ended: a
// stretch that started anywhere else is read again from there, on this thread. A note that
// runs past the window's end is read again at the start of the next window. While the
// threads read a window, the notes of the one before go into the list and the index.
//
// Nothing is ever placed or reported from here: a fault of any kind (a note that is not a
// good one, a duplicate ID, an array that does not close) gives up, and the caller reads the
// whole text again serially, so that every error keeps its place and its words.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "json_reader.h"
#include "note_arena.h"
#include "note_index.h"
#include "note_model.h"

namespace notescore::detail {

struct ParallelLoad {
    // A file smaller than this is read serially: the threads would cost more than they save.
    static constexpr std::size_t kWorthFrom = 8u << 20;

    unsigned threads = 1;               // 1: serially
    std::size_t stretchBytes = 1u << 20;  // of a window, per thread
};

// The processors this process may use, at least 1 and at most 16.
unsigned UsableThreads();

// The notes of one stretch, from a boundary (the ',' after a note, or the array's start).
struct NoteRun {
    enum class End {
        Limit,        // stopped at the first boundary at or past its limit: `end`
        ArrayClosed,  // read the array's ']'; what follows starts at `end`
        CutShort,     // the note after the boundary `end` runs past the text's end
        Failed,       // the note after the boundary `end` is not a good one
    };
    std::size_t begin = 0;
    std::size_t end = 0;
    End how = End::Failed;
    std::vector<StoredNote> notes;
};

// Reads the notes of text[begin, ...) up to the first boundary at or past `limit`, their items
// in `arena`; `first` when begin is just after the array's '['. Given by the description
// parser, which knows what a note is.
NoteRun ReadNoteRun(std::string_view text, std::size_t begin, std::size_t limit, bool first, NoteArena& arena);

// Reads the rest of the notes array whose '[' `json` (reading a file) has just read, through
// its ']', appending the notes to `notes` and their IDs to `index`, their items in `arena`.
// `json` then goes on after the ']'. False when the notes could not be read so: the text must
// then be read again serially; what was appended is to be thrown away.
bool ReadNotesInParallel(JsonReader& json, const ParallelLoad& options, std::vector<StoredNote>& notes,
                         NoteIndex& index, NoteArena& arena);

}  // namespace notescore::detail
