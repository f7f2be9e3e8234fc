// Internal: a description read from an open file in pieces of `chunk` bytes, as
// LoadDescriptionFile reads one (it passes JsonReader::kFileChunk); tests pass small pieces
// so that every token meets a piece's end somewhere.
#pragma once

#include <cstddef>
#include <cstdio>

#include "notescore/description.h"
#include "parallel_notes.h"

namespace notescore::detail {

// fileBytes, the file's size when known, sizes the lists of notes up front (0: grown as read).
// With parallel.threads above 1 the notes are read on that many threads; the file must then
// be one that reads again from its start after a rewind, which happens whenever the text is
// not a good description (it is then read serially, which places the fault); readAgain, when
// given, tells whether that happened.
bool LoadDescriptionStream(std::FILE* file, std::size_t chunk, LoadedDescription& out, DescriptionError* error,
                           std::size_t fileBytes = 0, ParallelLoad parallel = {}, bool* readAgain = nullptr);

}  // namespace notescore::detail
