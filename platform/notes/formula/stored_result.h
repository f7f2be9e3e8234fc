// Internal: a formula that is only the name of an item gives that item's value, and its
// result block holds the item's bytes exactly as stored (a raw or malformed value passes
// through as written, too). For such a formula, the usual column of a view, the result is
// copied from the item instead of being read into entries and laid out again: a text list
// of thousands of entries costs one copy.
#pragma once

#include "note_model.h"
#include "program.h"

namespace notescore::formula {

// The item whose stored bytes are the result of program against note, or nullptr when the
// program must be evaluated: it is not a lone item name, the item is missing (empty text)
// or shorter than its type word (a failure), or the item is a number, whose entries decide
// whether the note is selected.
const detail::StoredItem* StoredResult(const Program& program, const detail::StoredNote* note);

}  // namespace notescore::formula
