// The records a host hands to the filter, laid out byte for byte: the 48-byte column
// descriptors behind one memory handle of the core's, and the view record.
//
// Column descriptor (little-endian, unaligned):
//   0  uint32 flags (bit 8, 0x100: the column shows numbers as fixed, no decimals, separated)
//   4  uint16 title length      6  uint32 title handle (NUL-terminated text)
//  10  uint16 item name length 12  uint32 item name handle
//  16  uint16 formula length   18  uint32 formula handle (compiled formula)
//  34  NumberFormat (4)        38  TimeFormat (4); the other bytes are 0.
//
// View record (kViewDataSize bytes):
//   8  uint32 database handle   38 uint16 collection handle   50 uint32 selection ID table
//  64  uint16 column count      66 uint32 descriptor array handle; the other bytes are 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "notes_types.h"
#include "notescore/column_def.h"
#include "notescore/description.h"
#include "notescore/formula.h"

namespace host {

using notescore::ColumnDef;
using notescore::FormulaError;
using notescore::kColumnFlagFixedNumbers;

constexpr std::size_t kColDescSize = 48;
constexpr std::size_t kViewDataSize = 72;

// The descriptor array of a view and every block it refers to, all owned by the host.
// Frees them when destroyed.
class HostColumns {
public:
    HostColumns() = default;
    HostColumns(const HostColumns&) = delete;
    HostColumns& operator=(const HostColumns&) = delete;
    ~HostColumns();

    // Builds the array; false (error filled) when a formula does not compile. compiled, when
    // given, holds each column's formula already compiled (empty: compile the source).
    bool Build(const std::vector<ColumnDef>& columns, FormulaError* error = nullptr,
               const std::vector<std::vector<uint8_t>>* compiled = nullptr);

    uint32_t ArrayHandle() const { return array_; }
    uint16_t Count() const { return count_; }
    void Release();

private:
    uint32_t array_ = 0;
    uint16_t count_ = 0;
    std::vector<uint32_t> blocks_;  // titles, item names, compiled formulas
};

struct ViewRecordFields {
    uint32_t database = 0;
    uint16_t collection = 0;
    uint32_t selection = 0;
    uint16_t columnCount = 0;
    uint32_t columnArray = 0;
};

// The view record's bytes, each field at its offset.
std::vector<uint8_t> BuildViewRecord(const ViewRecordFields& fields);

// The view record a host hands the filter for a loaded description whose column descriptors
// are built in columns.
std::vector<uint8_t> BuildViewRecord(const notescore::LoadedDescription& loaded, const HostColumns& columns);

// Little-endian field writers for any record a host lays out.
void PutU16(uint8_t* at, uint16_t value);
void PutU32(uint8_t* at, uint32_t value);

}  // namespace host
