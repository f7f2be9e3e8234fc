// Laying out the column descriptors and the view record a host hands the filter.
#include "host_records.h"

#include <cstring>

#include "notescore/description.h"
#include "notescore/memory.h"

namespace host {

using notescore::BlockContents;
using notescore::HostAllocBlock;
using notescore::HostAllocText;
using notescore::HostCompileFormula;
using notescore::HostFreeBlock;

// Stores the low byte first whatever the machine's own order: 0x1234 becomes 34 12.
void PutU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Writing byte by byte also lets the value sit at an offset that is not a multiple of four, such
// as 6 or 18 in a descriptor.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

HostColumns::~HostColumns() {
    Release();
}

// Leaves the object as empty as a new one, so Build can start over and a second call, such as the
// destructor's, frees nothing twice.
void HostColumns::Release() {
    for (uint32_t block : blocks_) {
        HostFreeBlock(block);
    }
    blocks_.clear();
    if (array_ != 0) {
        HostFreeBlock(array_);
        array_ = 0;
    }
    count_ = 0;
}

// Returns false only when a formula yields no block; the object is then empty again, not half
// built. Any earlier build is freed first, so handles taken from it are no longer valid.
bool HostColumns::Build(const std::vector<ColumnDef>& columns, FormulaError* error,
                        const std::vector<std::vector<uint8_t>>* compiled) {
    Release();
    // Room for every block first, so that no push can throw with a block in hand (the
    // destructor frees the blocks of a build that threw).
    blocks_.reserve(columns.size() * 3);
    // Zero bytes stand for what a column lacks: without a title, both its length at 4 and its
    // handle at 6 stay 0.
    std::vector<uint8_t> bytes(columns.size() * kColDescSize, 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef& column = columns[i];
        uint8_t* d = bytes.data() + i * kColDescSize;
        PutU32(d + 0, column.flags);
        if (!column.title.empty()) {
            blocks_.push_back(HostAllocText(column.title, "column title"));
            PutU16(d + 4, static_cast<uint16_t>(column.title.size()));
            PutU32(d + 6, blocks_.back());
        }
        if (!column.itemName.empty()) {
            blocks_.push_back(HostAllocText(column.itemName, "column item name"));
            PutU16(d + 10, static_cast<uint16_t>(column.itemName.size()));
            PutU32(d + 12, blocks_.back());
        }
        if (!column.formula.empty()) {
            // The load's compile is taken as it stands: a formula is compiled once.
            const std::vector<uint8_t>* given =
                compiled != nullptr && i < compiled->size() && !(*compiled)[i].empty() ? &(*compiled)[i] : nullptr;
            // A column is compiled here when its entry is missing or empty: with two entries for
            // three columns, the third takes this path.
            uint32_t block = given == nullptr ? HostCompileFormula(column.formula, error)
                                              : HostAllocBlock(given->data(), given->size(), "compiled formula");
            // Release also frees the blocks of the earlier columns and this column's own title and
            // item name.
            if (block == 0) {
                Release();
                return false;
            }
            blocks_.push_back(block);
            // The length is read back from the block, so both sources are treated alike. It is
            // capped to fit 16 bits: 70000 is stored as 65535, where a plain cast would give 4464.
            std::size_t length = BlockContents(block).size();
            PutU16(d + 16, static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length));
            PutU32(d + 18, block);
        }
        std::memcpy(d + 34, column.numberFormat.bytes, 4);
        // This is the last field written, ending at byte 42, so kColDescSize must not be smaller.
        std::memcpy(d + 38, column.timeFormat.bytes, 4);
    }
    // The array is made last, once the descriptors hold all their handles.
    array_ = HostAllocBlock(bytes.data(), bytes.size(), "column descriptor array");
    count_ = static_cast<uint16_t>(columns.size());
    return true;
}

std::vector<uint8_t> BuildViewRecord(const ViewRecordFields& fields) {
    std::vector<uint8_t> record(kViewDataSize, 0);
    PutU32(record.data() + 8, fields.database);
    PutU16(record.data() + 38, fields.collection);
    PutU32(record.data() + 50, fields.selection);
    PutU16(record.data() + 64, fields.columnCount);
    PutU32(record.data() + 66, fields.columnArray);
    return record;
}

// The record carries only the array's handle, so columns must be built before this call and stay
// alive and unchanged while the record is in use.
std::vector<uint8_t> BuildViewRecord(const notescore::LoadedDescription& loaded, const HostColumns& columns) {
    ViewRecordFields fields;
    fields.database = loaded.database;
    fields.collection = loaded.collection;
    fields.selection = loaded.selection;
    fields.columnCount = columns.Count();
    fields.columnArray = columns.ArrayHandle();
    return BuildViewRecord(fields);
}

}  // namespace host
