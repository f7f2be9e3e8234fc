// ID tables: 320 IdTableCreate, 321 IdTableInsert, 323 IdTableScan, 861 IdTableDestroy,
// and the host-side API.
// A table is a set of 32-bit IDs (bit 31 allowed) scanned in ascending order. The scan
// remembers the last ID it yielded, so inserting during a scan never breaks it.
//
// The IDs are kept in one sorted array. Inserts in ascending order, as a view sorted by
// ID or a run of new notes gives them, just append; the first insert out of order brings
// in a flat hash set, which from then on says whether an ID is new, and the array is sorted
// again before the next scan step. No insert allocates a node. The set places IDs by a hash
// keyed per process, so that no pattern of IDs crowds it.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "call_gate.h"
#include "memory_guard.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/status.h"
#include "registry.h"
#include "seeded_hash.h"

namespace notescore {
namespace {

// Open addressing, at most half full; 0 marks an empty slot, so ID 0 has a flag.
class IdSet {
public:
    // True when id was not in the set.
    bool Insert(uint32_t id) {
        if (id == 0) {
            bool isNew = !hasZero_;
            hasZero_ = true;
            return isNew;
        }
        if ((count_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        std::size_t i = SlotOf(id);
        if (slots_[i] == id) {
            return false;
        }
        slots_[i] = id;
        ++count_;
        return true;
    }

private:
    std::size_t SlotOf(uint32_t id) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(detail::SeededHash(id)) & mask;
        while (slots_[i] != 0 && slots_[i] != id) {
            i = (i + 1) & mask;
        }
        return i;
    }
    void Grow() {
        std::vector<uint32_t> old(slots_.empty() ? 64 : slots_.size() * 2, 0);
        old.swap(slots_);
        for (uint32_t id : old) {
            if (id != 0) {
                slots_[SlotOf(id)] = id;
            }
        }
    }

    std::vector<uint32_t> slots_;
    std::size_t count_ = 0;
    bool hasZero_ = false;
};

struct IdTable {
    std::vector<uint32_t> ids;  // ascending and unique while sorted is true
    bool sorted = true;
    bool hashed = false;  // members holds every ID (once an insert came out of order)
    IdSet members;
    bool scanStarted = false;
    uint32_t lastYielded = 0;
    std::size_t next = 0;  // index of the next ID to yield, while sorted

    bool Insert(uint32_t id) {
        if (!hashed) {
            if (ids.empty() || id > ids.back()) {
                ids.push_back(id);
                return true;
            }
            if (std::binary_search(ids.begin(), ids.end(), id)) {
                return false;
            }
            for (uint32_t known : ids) {
                members.Insert(known);
            }
            hashed = true;
        }
        if (ids.size() == ids.capacity()) {
            ids.reserve(ids.size() * 2 + 1);  // room first: a member whose push threw would be lost
        }
        if (!members.Insert(id)) {
            return false;
        }
        if (sorted && id < ids.back()) {
            sorted = false;
        }
        ids.push_back(id);
        return true;
    }

    const std::vector<uint32_t>& Sorted() {
        if (!sorted) {
            std::sort(ids.begin(), ids.end());
            sorted = true;
            next = scanStarted ? static_cast<std::size_t>(std::upper_bound(ids.begin(), ids.end(), lastYielded) - ids.begin())
                               : 0;
        }
        return ids;
    }
};

std::unordered_map<uint32_t, IdTable>& Tables() {
    static std::unordered_map<uint32_t, IdTable> tables;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        detail::OnReset([] { Tables().clear(); });
    }
    return tables;
}

IdTable* FindTable(uint32_t handle) {
    if (detail::FindObject(handle, ObjectKind::IdTable) == nullptr) {
        return nullptr;
    }
    auto it = Tables().find(handle);
    return it == Tables().end() ? nullptr : &it->second;
}

uint32_t NewTable(Owner owner, std::string label) {
    uint32_t handle = detail::RegisterObject(ObjectKind::IdTable, owner, std::move(label));
    try {
        Tables()[handle] = IdTable{};
    } catch (const std::bad_alloc&) {
        detail::UnregisterObject(handle);
        throw;
    }
    return handle;
}

void DropTable(uint32_t handle) {
    Tables().erase(handle);
    detail::UnregisterObject(handle);
}

void NoteMisuse(const char* operation, uint32_t handle) {
    detail::NoteViolation(std::string(operation) + " of handle " + std::to_string(handle) + ", which is not a live ID table");
}

}  // namespace

uint32_t HostCreateIdTable(const std::vector<NoteId>& ids) {
    uint32_t handle = NewTable(Owner::Host, "host ID table");
    try {
        IdTable& table = Tables()[handle];
        for (uint32_t id : ids) {
            table.Insert(id);
        }
    } catch (const std::bad_alloc&) {
        DropTable(handle);
        throw;
    }
    return handle;
}

bool HostDestroyIdTable(uint32_t table) {
    if (FindTable(table) == nullptr) {
        return false;
    }
    DropTable(table);
    return true;
}

std::vector<NoteId> IdTableContents(uint32_t table) {
    IdTable* found = FindTable(table);
    return found == nullptr ? std::vector<NoteId>{} : found->Sorted();
}

bool IdTableExists(uint32_t table) {
    return FindTable(table) != nullptr;
}

}  // namespace notescore

using namespace notescore;

extern "C" {

Status NOTESAPI IdTableCreate(uint32_t alignment, uint32_t* table) {
    (void)alignment;  // every table holds 32-bit IDs
    if (auto injected = detail::EnterCall(ORDINAL_IdTableCreate, 0)) {
        return *injected;
    }
    if (table == nullptr) {
        return ERR_BAD_ARGUMENT;
    }
    return detail::FailingWithoutMemory([&] {
        *table = NewTable(Owner::Library, "ID table");
        return Status{0};
    });
}

Status NOTESAPI IdTableInsert(uint32_t table, uint32_t id, int32_t* inserted) {
    if (auto injected = detail::EnterCall(ORDINAL_IdTableInsert, table)) {
        return *injected;
    }
    IdTable* found = FindTable(table);
    if (found == nullptr) {
        NoteMisuse("insert into", table);
        return ERR_ID_TABLE_INVALID;
    }
    return detail::FailingWithoutMemory([&] {
        bool isNew = found->Insert(id);
        if (inserted != nullptr) {
            *inserted = isNew ? 1 : 0;
        }
        return Status{0};
    });
}

int32_t NOTESAPI IdTableScan(uint32_t table, int32_t first, uint32_t* id) {
    return detail::OrWhenMemoryRunsOut<int32_t>(0, [&]() -> int32_t {
        if (detail::EnterCall(ORDINAL_IdTableScan, table)) {
            return 0;
        }
        IdTable* found = FindTable(table);
        if (found == nullptr) {
            NoteMisuse("scan", table);
            return 0;
        }
        if (id == nullptr) {
            return 0;
        }
        if (first != 0) {
            found->scanStarted = false;
            found->next = 0;
        }
        const std::vector<uint32_t>& ids = found->Sorted();
        if (found->next >= ids.size()) {
            return 0;
        }
        found->scanStarted = true;
        found->lastYielded = ids[found->next];
        *id = ids[found->next++];
        return 1;
    });
}

Status NOTESAPI IdTableDestroy(uint32_t table) {
    return detail::FailingWithoutMemory([&]() -> Status {
        if (auto injected = detail::EnterCall(ORDINAL_IdTableDestroy, table)) {
            return *injected;
        }
        detail::ObjectRecord* record = detail::FindObject(table, ObjectKind::IdTable);
        if (record == nullptr) {
            NoteMisuse("destroy", table);
            return ERR_ID_TABLE_INVALID;
        }
        if (record->owner == Owner::Host) {
            detail::NoteViolation("the library destroyed ID table " + std::to_string(table) + " (" + record->Label() +
                                  "), which belongs to the host");
        }
        DropTable(table);
        return 0;
    });
}

}  // extern "C"
