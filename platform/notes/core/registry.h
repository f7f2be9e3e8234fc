// Internal: the one handle space of the emulated core and the audit behind it. Every
// object kind (memory block, ID table, open note, computation) takes its handle here, so
// handles never collide across kinds and the audit sees everything alive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "notescore/audit.h"

namespace notescore::detail {

struct ObjectRecord {
    ObjectKind kind;
    Owner owner;
    int locks = 0;
    int failedLocks = 0;  // locks that yielded null; their unlocks are no-ops
    std::string label;
    uint64_t order = 0;
};

// A fresh nonzero handle for a new object.
uint32_t RegisterObject(ObjectKind kind, Owner owner, std::string label);

// Forgets the object; returns false when the handle was not alive.
bool UnregisterObject(uint32_t handle);

// The object's record, or nullptr when the handle is not alive or of another kind.
ObjectRecord* FindObject(uint32_t handle, ObjectKind kind);

// Records misuse for the audit ("unlock of handle 7, which is not locked").
void NoteViolation(std::string what);

// Each part of the core registers how to forget its own state on ResetCore.
void OnReset(std::function<void()> hook);

}  // namespace notescore::detail
