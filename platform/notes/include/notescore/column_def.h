// A view column as a description gives it: its title, the item it shows, its formula and
// formats. The host lays it out as the filter's column descriptor (host/records/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notes_types.h"

namespace notescore {

// Descriptor flag: the column shows numbers as fixed, no decimals, separated.
constexpr uint32_t kColumnFlagFixedNumbers = 0x100;

struct ColumnDef {
    std::string title;
    std::string itemName;
    std::string formula;  // source
    uint32_t flags = 0;
    NumberFormat numberFormat{};
    TimeFormat timeFormat{};
};

}  // namespace notescore
