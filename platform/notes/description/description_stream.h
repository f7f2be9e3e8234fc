// Internal: a description read from an open file in pieces of `chunk` bytes, as
// LoadDescriptionFile reads one (it passes JsonReader::kFileChunk); tests pass small pieces
// so that every token meets a piece's end somewhere.
#pragma once

#include <cstddef>
#include <cstdio>

#include "notescore/description.h"

namespace notescore::detail {

// fileBytes, the file's size when known, sizes the lists of notes up front (0: grown as read).
bool LoadDescriptionStream(std::FILE* file, std::size_t chunk, LoadedDescription& out, DescriptionError* error,
                           std::size_t fileBytes = 0);

}  // namespace notescore::detail
