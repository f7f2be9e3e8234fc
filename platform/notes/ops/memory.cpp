// The memory operations: 182 OSLockHandle, 183 OSUnlockHandle, 143 OSFreeHandle, on the
// blocks of core/memory.cpp.
#include <string>

#include "call_gate.h"
#include "memory_guard.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "registry.h"

using namespace notescore;
using notescore::detail::FindObject;
using notescore::detail::NoteViolation;

extern "C" {

// 182 OSLockHandle: the block's address, counted as one more lock; null when it cannot be
// locked.
void* NOTESAPI OSLockHandle(uint32_t handle) {
    return detail::OrWhenMemoryRunsOut<void*>(nullptr, [&]() -> void* {
        if (detail::EnterCall(ORDINAL_OSLockHandle, handle)) {
            // Like a lock that yields null: the unlock that pairs with it is not misuse.
            if (detail::ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock)) {
                ++record->failedLocks;
            }
            return nullptr;
        }
        detail::ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock);
        if (record == nullptr) {
            NoteViolation("lock of handle " + std::to_string(handle) + ", which is not a live memory block");
            return nullptr;
        }
        if (detail::LockShouldFail(handle)) {
            ++record->failedLocks;
            return nullptr;
        }
        ++record->locks;
        detail::NoteLocked(handle);
        return record->bytes.data();
    });
}

// 183 OSUnlockHandle: one lock fewer; an unlock that pairs with a lock that yielded null
// is no misuse.
uint16_t NOTESAPI OSUnlockHandle(uint32_t handle) {
    return detail::OrWhenMemoryRunsOut<uint16_t>(ERR_NO_MEMORY, [&]() -> uint16_t {
        if (auto injected = detail::EnterCall(ORDINAL_OSUnlockHandle, handle)) {
            return *injected;
        }
        detail::ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock);
        if (record == nullptr) {
            NoteViolation("unlock of handle " + std::to_string(handle) + ", which is not a live memory block");
            return ERR_INVALID_HANDLE;
        }
        if (record->failedLocks > 0) {
            --record->failedLocks;  // the lock it pairs with yielded null
            return 0;
        }
        if (record->locks == 0) {
            NoteViolation("unlock of handle " + std::to_string(handle) + " (" + record->Label() +
                          "), which is not locked");
            return ERR_NOT_LOCKED;
        }
        --record->locks;
        return 0;
    });
}

// 143 OSFreeHandle: gives the block back.
uint16_t NOTESAPI OSFreeHandle(uint32_t handle) {
    return detail::OrWhenMemoryRunsOut<uint16_t>(ERR_NO_MEMORY, [&]() -> uint16_t {
        if (auto injected = detail::EnterCall(ORDINAL_OSFreeHandle, handle)) {
            return *injected;
        }
        detail::ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock);
        if (record == nullptr) {
            NoteViolation("free of handle " + std::to_string(handle) + ", which is not a live memory block");
            return ERR_INVALID_HANDLE;
        }
        if (record->owner == Owner::Host) {
            NoteViolation("the library freed handle " + std::to_string(handle) + " (" + record->Label() +
                          "), which belongs to the host");
        }
        if (record->locks != 0) {
            NoteViolation("free of handle " + std::to_string(handle) + " (" + record->Label() + ") while it is locked");
        }
        detail::UnregisterObject(handle);
        return 0;
    });
}

}  // extern "C"
