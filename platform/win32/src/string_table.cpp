// String tables: block n (the record's number, 1 to 4096) holds the strings 16 (n - 1) to
// 16 n - 1, each a 16-bit count of UTF-16 units and the units, no NUL; a count of 0 is no
// string.
#include "byte_reader.h"
#include "resource_decoders.h"

namespace win32emu::detail {

void DecodeStringBlock(const ResourceRecord& record, DecodedStore& store, std::vector<Win32EmuString>& strings) {
    ByteReader in(record.data, record.size, record.dataOffset, Describe("string block", record));
    if (!record.name.numbered || record.name.number == 0 || record.name.number > 4096) {
        in.FailAt(record.offset, "a string block is numbered from 1 to 4096 (its strings' ids / 16 + 1)");
    }
    auto first = static_cast<uint32_t>(record.name.number - 1) * 16u;
    for (uint32_t i = 0; i < 16; ++i) {
        auto id = static_cast<uint16_t>(first + i);
        in.SetContext(Describe("string block", record) + ", string " + std::to_string(id));
        uint16_t length = in.U16("the string's length");
        const uint8_t* units = in.Take(static_cast<std::size_t>(length) * 2, "the string's characters");
        if (length == 0) {
            continue;
        }
        std::u16string text;
        text.reserve(length);
        for (uint16_t k = 0; k < length; ++k) {
            text.push_back(static_cast<char16_t>(units[2 * k] | (units[2 * k + 1] << 8)));
        }
        strings.push_back(Win32EmuString{id, store.Keep(Utf8Of(text))});
    }
}

}  // namespace win32emu::detail
