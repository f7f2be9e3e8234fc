// Internal: the one handle space of the emulated core and the audit behind it. Every
// object kind (memory block, ID table, open note, computation, database) takes its handle
// here, so handles never collide across kinds and the audit sees everything alive.
//
// Handles count up from 1 and are never reused while the core lives (a stale handle stays
// dead), so they cannot index an array directly: a flat open-addressing table maps each
// live handle to its record, and records sit in a pool whose slots are reused. Finding an
// object costs a hash and usually one probe, whatever the number of live objects, and no
// step allocates once the pool and table have grown to the run's needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handle_map.h"
#include "notescore/audit.h"

namespace notescore::detail {

struct ObjectRecord {
    ObjectKind kind = ObjectKind::MemoryBlock;
    Owner owner = Owner::Host;
    int locks = 0;
    int failedLocks = 0;  // locks that yielded null; their unlocks are no-ops
    uint64_t order = 0;

    // The label, for reports: a fixed text, a text of its own, or a fixed text and an ID
    // ("note 0x20FA"), put together only when a report asks for it.
    const char* labelText = "";
    std::string ownLabel;
    bool labelHasId = false;
    uint32_t labelId = 0;
    std::string Label() const;

    // What the object holds, by kind. A memory block's bytes; a database's state (object);
    // an open note's database and its position in the database's notes, with where they
    // were found last (object: the database's state, objectBase: its notes' storage, valid
    // while the database area's generation is noteGeneration) and the item found last; a
    // computation's program.
    std::vector<uint8_t> bytes;
    uint32_t noteDatabase = 0;
    uint32_t noteIndex = 0;
    uint32_t itemHint = 0;
    uint64_t noteGeneration = 0;
    void* object = nullptr;
    const void* objectBase = nullptr;
    std::shared_ptr<const void> shared;
};

// A fresh nonzero handle for a new object. The label is a fixed text (kept by pointer) or
// a text of its own.
uint32_t RegisterObject(ObjectKind kind, Owner owner, const char* label);
uint32_t RegisterObject(ObjectKind kind, Owner owner, std::string label);

// Forgets the object; returns false when the handle was not alive.
bool UnregisterObject(uint32_t handle);

// Records in chunks of fixed size: they never move, and a slot is found by a shift.
class RecordPool {
public:
    static constexpr uint32_t kChunkBits = 8;
    ObjectRecord& operator[](std::size_t slot) { return chunks_[slot >> kChunkBits][slot & kMask]; }
    const ObjectRecord& operator[](std::size_t slot) const { return chunks_[slot >> kChunkBits][slot & kMask]; }
    std::size_t size() const { return size_; }
    void grow() {
        if ((size_ & kMask) == 0) {
            std::unique_ptr<ObjectRecord[]> chunk(new ObjectRecord[std::size_t{1} << kChunkBits]);
            chunks_.push_back(std::move(chunk));  // a push that throws still frees the chunk
        }
        ++size_;
    }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t kMask = (std::size_t{1} << kChunkBits) - 1;
    std::vector<std::unique_ptr<ObjectRecord[]>> chunks_;
    std::size_t size_ = 0;
};

// The live objects: each live handle's slot, the records, and each slot's handle (0 when
// free). Defined here so that finding an object is inlined into every operation.
// While `forgotten` stays the same, a record found for a handle is still that handle's:
// it counts the objects unregistered and the resets of the core.
struct ObjectTable {
    HandleMap map;
    RecordPool pool;
    std::vector<uint32_t> handles;
    uint64_t forgotten = 0;
};

inline ObjectTable& Objects() {
    static ObjectTable table;
    return table;
}

// The object's record, or nullptr when the handle is not alive or of another kind. The
// pointer stays valid until the object is unregistered.
inline ObjectRecord* FindObject(uint32_t handle, ObjectKind kind) {
    ObjectTable& t = Objects();
    uint32_t slot = handle == 0 ? HandleMap::kNone : t.map.Find(handle);
    if (slot == HandleMap::kNone) {
        return nullptr;
    }
    ObjectRecord& record = t.pool[slot];
    return record.kind == kind ? &record : nullptr;
}

// Records misuse for the audit ("unlock of handle 7, which is not locked").
void NoteViolation(std::string what);

// Each part of the core registers how to forget its own state on ResetCore.
void OnReset(std::function<void()> hook);

// "0x20FA": how IDs read in labels and messages.
std::string HexId(uint32_t id);

}  // namespace notescore::detail
