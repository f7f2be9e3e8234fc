// FormatResultValue over any result bytes, in a block of exactly their length (the
// sanitizer catches a read past it): a cell text that lies inside the result or the
// library's buffer, or a status. The first eight bytes are the column's number and time
// formats.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "export/text_buffer.h"
#include "export/value_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ColumnRecord column;
    if (size < 8) {
        return 0;
    }
    std::memcpy(&column.numberFormat, data, 4);
    std::memcpy(&column.timeFormat, data + 4, 4);
    const std::size_t length = size - 8;
    std::unique_ptr<uint8_t[]> result(new uint8_t[length]);
    std::memcpy(result.get(), data + 8, length);
    CellText cell{nullptr, 0};
    if (FormatResultValue(result.get(), static_cast<uint32_t>(length), &column, &cell) != 0) {
        return 0;
    }
    if (cell.text == nullptr) {
        std::abort();
    }
    const char* text = cell.text;
    bool inResult = text >= reinterpret_cast<const char*>(result.get()) &&
                    text + cell.length <= reinterpret_cast<const char*>(result.get()) + length;
    bool inBuffer = text >= TextBuffer && text + cell.length <= TextBuffer + sizeof TextBuffer;
    if (!inResult && !inBuffer && std::strlen(text) != cell.length) {
        std::abort();  // a fixed text, then, such as the unknown type's
    }
    volatile unsigned sum = 0;
    for (uint32_t i = 0; i < cell.length; ++i) {
        sum = sum + static_cast<unsigned char>(text[i]);  // every byte of the text is readable
    }
    return 0;
}
