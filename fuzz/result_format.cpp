// FormatResultValue over any result bytes, in a core memory block of exactly their length,
// as an evaluation hands a result over (the sanitizer catches a read past it; the core reads
// a text list's entries only within that block): a cell text that lies inside the result or
// the library's buffer, or a status. The first eight bytes are the column's number and time
// formats.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "export/text_buffer.h"
#include "export/value_format.h"
#include "notes_api.h"
#include "notescore/memory.h"

namespace {

void CheckCellText(const CellText& cell, const uint8_t* result, std::size_t length) {
    if (cell.text == nullptr) {
        std::abort();
    }
    const char* text = cell.text;
    bool inResult = text >= reinterpret_cast<const char*>(result) &&
                    text + cell.length <= reinterpret_cast<const char*>(result) + length;
    bool inBuffer = text >= TextBuffer && text + cell.length <= TextBuffer + sizeof TextBuffer;
    if (!inResult && !inBuffer && std::strlen(text) != cell.length) {
        std::abort();  // a fixed text, then, such as the unknown type's
    }
    volatile unsigned sum = 0;
    for (uint32_t i = 0; i < cell.length; ++i) {
        sum = sum + static_cast<unsigned char>(text[i]);  // every byte of the text is readable
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ColumnRecord column;
    if (size < 8) {
        return 0;
    }
    std::memcpy(&column.numberFormat, data, 4);
    std::memcpy(&column.timeFormat, data + 4, 4);
    const std::size_t length = size - 8;
    const uint32_t block = notescore::HostAllocBlock(data + 8, length, "fuzzed result");
    const auto* result = static_cast<const uint8_t*>(OSLockHandle(block));
    CellText cell{nullptr, 0};
    if (FormatResultValue(result, static_cast<uint32_t>(length), &column, &cell) == 0) {
        CheckCellText(cell, result, length);
    }
    OSUnlockHandle(block);
    notescore::HostFreeBlock(block);
    return 0;
}
