// ID tables: the tables behind the handles, and the host-side API (the operations are in
// ops/id_tables.cpp; the model in id_table_model.h).
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "id_table_model.h"
#include "notescore/database.h"
#include "registry.h"

namespace notescore {
namespace detail {
namespace {

// The reset hook is registered once, on first use; when it runs, hooked is already true, so the
// inner Tables() call just hands back the map to clear.
std::unordered_map<uint32_t, IdTable>& Tables() {
    static std::unordered_map<uint32_t, IdTable> tables;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        OnReset([] { Tables().clear(); });
    }
    return tables;
}

}  // namespace

// The registry is asked first, so a handle of another kind gives nullptr whatever the map holds.
// The pointer survives inserts of other tables, until this one is erased or the map is cleared.
IdTable* FindIdTable(uint32_t handle) {
    if (FindObject(handle, ObjectKind::IdTable) == nullptr) {
        return nullptr;
    }
    auto it = Tables().find(handle);
    return it == Tables().end() ? nullptr : &it->second;
}

uint32_t NewIdTable(Owner owner, std::string label) {
    uint32_t handle = RegisterObject(ObjectKind::IdTable, owner, std::move(label));
    try {
        // The handle exists before its map entry; if the entry cannot be allocated, the handle is
        // given back before the exception goes on.
        Tables()[handle] = IdTable{};
    } catch (const std::bad_alloc&) {
        UnregisterObject(handle);
        throw;
    }
    return handle;
}

void DropIdTable(uint32_t handle) {
    Tables().erase(handle);
    UnregisterObject(handle);
}

void NoteIdTableMisuse(const char* operation, uint32_t handle) {
    NoteViolation(std::string(operation) + " of handle " + std::to_string(handle) + ", which is not a live ID table");
}

}  // namespace detail

uint32_t HostCreateIdTable(const std::vector<NoteId>& ids) {
    uint32_t handle = detail::NewIdTable(Owner::Host, "host ID table");
    try {
        detail::IdTable& table = *detail::FindIdTable(handle);
        // Order and duplicates do not matter: 5, 3, 5 keeps 5 and 3, and Sorted later gives 3, 5.
        for (uint32_t id : ids) {
            table.Insert(id);
        }
    } catch (const std::bad_alloc&) {
        detail::DropIdTable(handle);
        throw;
    }
    return handle;
}

bool HostDestroyIdTable(uint32_t table) {
    // DropIdTable checks nothing itself, so this lookup keeps it from unregistering an object of
    // another kind.
    if (detail::FindIdTable(table) == nullptr) {
        return false;
    }
    detail::DropIdTable(table);
    return true;
}

// An unknown handle and an empty table both give an empty list; IdTableExists tells them apart.
std::vector<NoteId> IdTableContents(uint32_t table) {
    detail::IdTable* found = detail::FindIdTable(table);
    return found == nullptr ? std::vector<NoteId>{} : found->Sorted();
}

bool IdTableExists(uint32_t table) {
    return detail::FindIdTable(table) != nullptr;
}

}  // namespace notescore
