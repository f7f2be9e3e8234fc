// Internal: a column's number or time format in a description, as its four bytes or as
// named parts ({"style": "fixed", "digits": 2} or {"date": "iso", "show": "date"}).
#pragma once

#include <cstdint>

#include "description_reader.h"

namespace notescore::detail {

// Reads the format at the reader's place into bytes; isNumber picks the number format's
// parts, else the time format's. Named parts start from the default format.
void ReadFormatBytes(DescriptionReader& in, uint8_t (&bytes)[4], bool isNumber);

}  // namespace notescore::detail
