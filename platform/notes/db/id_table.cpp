// ID tables: 320 create, 321 insert, 323 scan, 861 destroy, and the host-side API.
// A table is a set of 32-bit IDs (bit 31 allowed) scanned in ascending order. The scan
// remembers the last ID it yielded, so inserting during a scan never breaks it.
#include <set>
#include <string>
#include <unordered_map>

#include "call_gate.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/status.h"
#include "registry.h"

namespace notescore {
namespace {

struct IdTable {
    std::set<uint32_t> ids;
    bool scanStarted = false;
    uint32_t lastYielded = 0;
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
    Tables()[handle] = IdTable{};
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
    Tables()[handle].ids.insert(ids.begin(), ids.end());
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
    return found == nullptr ? std::vector<NoteId>{} : std::vector<NoteId>(found->ids.begin(), found->ids.end());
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
    *table = NewTable(Owner::Library, "ID table");
    return 0;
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
    bool isNew = found->ids.insert(id).second;
    if (inserted != nullptr) {
        *inserted = isNew ? 1 : 0;
    }
    return 0;
}

int32_t NOTESAPI IdTableScan(uint32_t table, int32_t first, uint32_t* id) {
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
    }
    auto next = found->scanStarted ? found->ids.upper_bound(found->lastYielded) : found->ids.begin();
    if (next == found->ids.end()) {
        return 0;
    }
    found->scanStarted = true;
    found->lastYielded = *next;
    *id = *next;
    return 1;
}

Status NOTESAPI IdTableDestroy(uint32_t table) {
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
}

}  // extern "C"
