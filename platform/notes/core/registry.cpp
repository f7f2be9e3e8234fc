// The handle space and the audit: objects registered, found, released and reported.
#include "registry.h"

#include <algorithm>
#include <new>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#define NOTESCORE_KEEPS_FREED_BYTES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOTESCORE_KEEPS_FREED_BYTES 0
#endif
#endif
#ifndef NOTESCORE_KEEPS_FREED_BYTES
#define NOTESCORE_KEEPS_FREED_BYTES 1
#endif

namespace notescore {
namespace detail {
namespace {

// A freed block's buffer is kept for the next block of its slot, up to this size. Under
// AddressSanitizer every buffer is given back, so that a read after 143 OSFreeHandle is
// still caught.
constexpr std::size_t kKeptBufferBytes = NOTESCORE_KEEPS_FREED_BYTES ? 64 * 1024 : 0;

// The rest of the registry beside the table of live objects.
struct Registry {
    // Free slots of memory blocks apart from the others, so that a new block gets a slot
    // whose buffer a block had before.
    std::vector<uint32_t> freeBlockSlots;
    std::vector<uint32_t> freeSlots;
    std::vector<std::string> violations;
    std::vector<std::function<void()>> resetHooks;
    uint32_t nextHandle = 1;
    uint64_t nextOrder = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

uint32_t Register(ObjectKind kind, Owner owner, const char* labelText, std::string ownLabel) {
    Registry& r = TheRegistry();
    ObjectTable& t = Objects();
    // Skip 0 (no handle) and any handle still alive after a wrap.
    while (r.nextHandle == 0 || t.map.Contains(r.nextHandle)) {
        ++r.nextHandle;
    }
    // What can run out of memory comes first, so that a throw leaves the registry as it was.
    t.map.Reserve();
    uint32_t slot;
    std::vector<uint32_t>& free = kind == ObjectKind::MemoryBlock ? r.freeBlockSlots : r.freeSlots;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.pool.size());
        t.handles.push_back(0);
        try {
            t.pool.grow();
        } catch (const std::bad_alloc&) {
            t.handles.pop_back();
            throw;
        }
    }
    uint32_t handle = r.nextHandle++;
    ObjectRecord& record = t.pool[slot];
    record.kind = kind;
    record.owner = owner;
    record.locks = 0;
    record.failedLocks = 0;
    record.order = r.nextOrder++;
    record.labelText = labelText;
    record.ownLabel = std::move(ownLabel);
    record.labelHasId = false;
    record.labelId = 0;
    t.handles[slot] = handle;
    t.map.Insert(handle, slot);
    return handle;
}

}  // namespace

std::string HexId(uint32_t id) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        unsigned digit = (id >> shift) & 0xF;
        if (digit != 0 || started || shift == 0) {
            text += digits[digit];
            started = true;
        }
    }
    return text;
}

std::string ObjectRecord::Label() const {
    if (!ownLabel.empty()) {
        return ownLabel;
    }
    std::string text = labelText;
    if (labelHasId) {
        text += " " + HexId(labelId);
    }
    return text;
}

uint32_t RegisterObject(ObjectKind kind, Owner owner, const char* label) {
    return Register(kind, owner, label, std::string());
}

uint32_t RegisterObject(ObjectKind kind, Owner owner, std::string label) {
    return Register(kind, owner, "", std::move(label));
}

bool UnregisterObject(uint32_t handle) {
    Registry& r = TheRegistry();
    ObjectTable& t = Objects();
    uint32_t slot = t.map.Erase(handle);
    if (slot == HandleMap::kNone) {
        return false;
    }
    ObjectRecord& record = t.pool[slot];
    record.bytes.clear();
    if (record.bytes.capacity() > kKeptBufferBytes) {
        std::vector<uint8_t>().swap(record.bytes);
    }
    std::string().swap(record.ownLabel);  // a freed slot keeps no room of its label
    record.object = nullptr;
    record.objectBase = nullptr;
    record.itemHint = 0;
    record.shared.reset();
    t.handles[slot] = 0;
    ++t.forgotten;
    try {
        (record.kind == ObjectKind::MemoryBlock ? r.freeBlockSlots : r.freeSlots).push_back(slot);
    } catch (const std::bad_alloc&) {
        // The slot is not used again: a release never fails for want of memory.
    }
    return true;
}

void NoteViolation(std::string what) {
    TheRegistry().violations.push_back(std::move(what));
}

void OnReset(std::function<void()> hook) {
    TheRegistry().resetHooks.push_back(std::move(hook));
}

}  // namespace detail

const char* KindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::MemoryBlock: return "memory block";
        case ObjectKind::IdTable: return "ID table";
        case ObjectKind::Note: return "open note";
        case ObjectKind::Computation: return "computation";
        case ObjectKind::Database: return "database";
    }
    return "object";
}

const char* OwnerName(Owner owner) {
    return owner == Owner::Host ? "host" : "library";
}

std::vector<LiveObject> LiveObjects() {
    const detail::ObjectTable& t = detail::Objects();
    std::vector<std::pair<uint64_t, LiveObject>> ordered;
    for (std::size_t slot = 0; slot < t.pool.size(); ++slot) {
        if (t.handles[slot] != 0) {
            const detail::ObjectRecord& record = t.pool[slot];
            ordered.push_back(
                {record.order, LiveObject{t.handles[slot], record.kind, record.owner, record.locks, record.Label()}});
        }
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LiveObject> live;
    for (auto& entry : ordered) {
        live.push_back(std::move(entry.second));
    }
    return live;
}

std::vector<std::string> Violations() {
    return detail::TheRegistry().violations;
}

bool LibraryLeftNothing() {
    const detail::Registry& r = detail::TheRegistry();
    const detail::ObjectTable& t = detail::Objects();
    if (!r.violations.empty()) {
        return false;
    }
    for (std::size_t slot = 0; slot < t.pool.size(); ++slot) {
        if (t.handles[slot] != 0 && (t.pool[slot].owner == Owner::Library || t.pool[slot].locks != 0)) {
            return false;
        }
    }
    return true;
}

std::string AuditReport() {
    std::ostringstream out;
    auto live = LiveObjects();
    out << live.size() << " live object(s)";
    for (const auto& object : live) {
        out << "\n  handle " << object.handle << ": " << KindName(object.kind) << " of the " << OwnerName(object.owner)
            << " (" << object.label << ")";
        if (object.locks != 0) {
            out << ", locked " << object.locks << " time(s)";
        }
    }
    auto violations = Violations();
    out << "\n" << violations.size() << " violation(s)";
    for (const auto& v : violations) {
        out << "\n  " << v;
    }
    return out.str();
}

void ResetCore() {
    detail::Registry& r = detail::TheRegistry();
    // By index: a hook may be the first use of another part, which then registers its own.
    for (std::size_t i = 0; i < r.resetHooks.size(); ++i) {
        std::function<void()> hook = r.resetHooks[i];
        hook();
    }
    detail::ObjectTable& t = detail::Objects();
    t.pool.clear();
    t.handles.clear();
    t.map.Clear();
    ++t.forgotten;
    r.freeBlockSlots.clear();
    r.freeSlots.clear();
    r.violations.clear();
    r.nextHandle = 1;
    r.nextOrder = 1;
}

}  // namespace notescore
