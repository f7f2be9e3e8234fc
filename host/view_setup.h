// The database and the records the client hands the filter: the description loaded into the
// emulated core, the column descriptors behind their memory handle, and the view record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notescore/description.h"
#include "host_records.h"

namespace host {

class PreparedView {
public:
    PreparedView() = default;
    PreparedView(const PreparedView&) = delete;
    PreparedView& operator=(const PreparedView&) = delete;
    ~PreparedView();

    // Loads the description and lays out the records; false with a message such as
    // "orders.json:3:14: unknown item type" or a column's formula error.
    bool Prepare(const std::string& descriptionPath, std::string& error);
    // After a failed Prepare: the load ran out of memory (the error says where).
    bool RanOutOfMemory() const { return outOfMemory_; }

    // The view record, each field at its offset; valid while this object lives.
    void* Record() { return record_.data(); }
    const notescore::LoadedDescription& Loaded() const { return loaded_; }
    uint16_t ColumnCount() const { return columns_.Count(); }

private:
    bool loadedOk_ = false;
    bool outOfMemory_ = false;
    notescore::LoadedDescription loaded_;
    host::HostColumns columns_;
    std::vector<uint8_t> record_;
};

}  // namespace host
