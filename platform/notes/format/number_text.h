// Internal: number text for 205 NumberToText, which must fit the caller's room.
#pragma once

#include <cstddef>
#include <string>

#include "notes_types.h"

namespace notescore::detail {

// As FormatNumber, but a text longer than maxLength is written in scientific form with the
// same digits and attributes, and cut to maxLength if even that is longer.
Status FormatNumberWithin(const NumberFormat& format, double number, std::size_t maxLength, std::string& out);

}  // namespace notescore::detail
