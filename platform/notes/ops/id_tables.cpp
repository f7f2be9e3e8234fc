// The ID table operations: 320 IdTableCreate, 321 IdTableInsert, 323 IdTableScan, 861
// IdTableDestroy, on the tables of db/id_table_model.h.
#include <string>
#include <vector>

#include "call_gate.h"
#include "db/id_table_model.h"
#include "memory_guard.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "registry.h"

using namespace notescore;

extern "C" {

// 320 IdTableCreate: a new, empty table of the library's.
Status NOTESAPI IdTableCreate(uint32_t alignment, uint32_t* table) {
    (void)alignment;  // every table holds 32-bit IDs
    if (auto injected = detail::EnterCall(ORDINAL_IdTableCreate, 0)) {
        return *injected;
    }
    if (table == nullptr) {
        return ERR_BAD_ARGUMENT;
    }
    return detail::FailingWithoutMemory([&] {
        *table = detail::NewIdTable(Owner::Library, "ID table");
        return Status{0};
    });
}

// 321 IdTableInsert: adds an ID; inserted says whether it was new.
Status NOTESAPI IdTableInsert(uint32_t table, uint32_t id, int32_t* inserted) {
    if (auto injected = detail::EnterCall(ORDINAL_IdTableInsert, table)) {
        return *injected;
    }
    detail::IdTable* found = detail::FindIdTable(table);
    if (found == nullptr) {
        detail::NoteIdTableMisuse("insert into", table);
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

// 323 IdTableScan: the next ID in ascending order (from the first when first is set);
// 0 once none is left.
int32_t NOTESAPI IdTableScan(uint32_t table, int32_t first, uint32_t* id) {
    return detail::OrWhenMemoryRunsOut<int32_t>(0, [&]() -> int32_t {
        if (detail::EnterCall(ORDINAL_IdTableScan, table)) {
            return 0;
        }
        detail::IdTable* found = detail::FindIdTable(table);
        if (found == nullptr) {
            detail::NoteIdTableMisuse("scan", table);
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

// 861 IdTableDestroy: ends a table of the library's.
Status NOTESAPI IdTableDestroy(uint32_t table) {
    return detail::FailingWithoutMemory([&]() -> Status {
        if (auto injected = detail::EnterCall(ORDINAL_IdTableDestroy, table)) {
            return *injected;
        }
        detail::ObjectRecord* record = detail::FindObject(table, ObjectKind::IdTable);
        if (record == nullptr) {
            detail::NoteIdTableMisuse("destroy", table);
            return ERR_ID_TABLE_INVALID;
        }
        if (record->owner == Owner::Host) {
            detail::NoteViolation("the library destroyed ID table " + std::to_string(table) + " (" + record->Label() +
                                  "), which belongs to the host");
        }
        detail::DropIdTable(table);
        return 0;
    });
}

}  // extern "C"
