// Memory blocks: their bytes, the index of live blocks and of those locked last, and the
// host-side allocation API (the operations on them are in ops/memory.cpp).
#include <algorithm>
#include <new>
#include <cstdint>
#include <cstring>
#include <string>

#include "memory_internal.h"
#include "notescore/memory.h"
#include "registry.h"

namespace notescore {
namespace detail {
namespace {

// Every live block, for the search BytesAfter falls back on, and the last few locked.
struct BlockIndex {
    std::vector<uint32_t> live;  // handles; freed ones are swept out now and then
    // Length at which Track next sweeps the list, counting dead handles as well as live ones.
    std::size_t sweepAt = 64;
    static constexpr int kRecent = 4;
    // Zero entries are unused places; FindObject answers nullptr for handle 0, so readers need no
    // separate test.
    uint32_t recent[kRecent] = {};
    int next = 0;
};

BlockIndex& Index() {
    static BlockIndex index;
    return index;
}

// Handles start again at 1 after ResetCore, so an index that survived it would hold old numbers
// that new blocks then take.
const bool g_resetHooked = (OnReset([] { Index() = BlockIndex{}; }), true);

void Fill(ObjectRecord& record, const void* data, std::size_t size) {
    // Zeroing comes first, so null data leaves a block of zeros and nothing from an earlier use of
    // the slot's buffer shows through.
    record.bytes.assign(size, 0);
    // A locked empty block still gets a valid address.
    record.bytes.reserve(size == 0 ? 1 : size);
    if (data != nullptr && size != 0) {
        std::memcpy(record.bytes.data(), data, size);
    }
}

// Called after the handle is registered. With 64 entries of which 40 are alive, the sweep keeps 40
// and sets the next one at 80; with 10 alive it stays at 64.
uint32_t Track(uint32_t handle) {
    BlockIndex& index = Index();
    // Freed handles are swept out each time the list doubles, so it holds at most twice
    // the live blocks and the sweeps cost a constant per block.
    if (index.live.size() >= index.sweepAt) {
        std::size_t kept = 0;
        for (uint32_t h : index.live) {
            if (FindObject(h, ObjectKind::MemoryBlock) != nullptr) {
                // Compacts in place: kept never passes the entry being read, so no unread handle
                // is overwritten.
                index.live[kept++] = h;
            }
        }
        index.live.resize(kept);
        index.sweepAt = std::max<std::size_t>(64, 2 * kept);
    }
    index.live.push_back(handle);
    return handle;
}

// Addresses are compared as integers because they may belong to unrelated buffers. For 16 bytes at
// 0x1000, address 0x100A gives 6 available, and 0x1010 is outside. An empty block matches with 0
// available, so true does not mean a byte can be read. On false, available is left untouched.
bool Inside(const std::vector<uint8_t>& bytes, std::uintptr_t at, std::size_t& available) {
    auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    // An empty block still owns its (unreadable) first address.
    bool inside = at < begin + bytes.size() || (bytes.empty() && at == begin);
    if (at >= begin && inside) {
        available = begin + bytes.size() - at;
        return true;
    }
    return false;
}

}  // namespace

// A ring: the fifth lock overwrites the first. A block locked repeatedly takes one place per lock,
// so fewer than four different blocks may be remembered.
void NoteLocked(uint32_t handle) {
    BlockIndex& index = Index();
    index.recent[index.next] = handle;
    index.next = (index.next + 1) % BlockIndex::kRecent;
}

namespace {

// A new block holding size bytes (of data, or zeros); a block whose bytes cannot be had
// is not left registered.
template <typename Label>
uint32_t MakeBlock(Owner owner, const void* data, std::size_t size, Label label, bool empty = false) {
    // Registration has to come first, since the bytes are stored in the record it creates.
    uint32_t handle = RegisterObject(ObjectKind::MemoryBlock, owner, std::move(label));
    try {
        ObjectRecord& record = *FindObject(handle, ObjectKind::MemoryBlock);
        if (empty) {
            // Gives the block an address while its size stays 0; the caller sizes it later.
            record.bytes.reserve(1);
        } else {
            Fill(record, data, size);
        }
        // Tracking stays inside the try because growing the list can also run out of memory, and
        // the block must then be unregistered too.
        return Track(handle);
    } catch (const std::bad_alloc&) {
        UnregisterObject(handle);
        throw;
    }
}

}  // namespace

// The label's pointer is kept, not its text, so the text must outlive the block.
uint32_t AllocBlock(Owner owner, const void* data, std::size_t size, const char* label) {
    return MakeBlock(owner, data, size, label);
}

uint32_t AllocBlock(Owner owner, const void* data, std::size_t size, std::string label) {
    return MakeBlock(owner, data, size, std::move(label));
}

uint32_t AllocEmptyBlock(Owner owner, const char* label) {
    return MakeBlock(owner, nullptr, 0, label, true);
}

// The record stays put while the block lives, but growing the vector can move its buffer, which
// would invalidate an address already returned by OSLockHandle.
std::vector<uint8_t>* BlockBytes(uint32_t handle) {
    ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock);
    return record == nullptr ? nullptr : &record->bytes;
}

bool BlockHolds(BlockRef& block, const void* address, std::size_t& available) {
    const uint64_t forgotten = Objects().forgotten;
    if (block.forgotten != forgotten) {
        ObjectRecord* record = FindObject(block.handle, ObjectKind::MemoryBlock);
        // Points at the vector rather than its buffer, so a later resize of the block is seen
        // without a new lookup. A null result is cached as well.
        block.bytes = record == nullptr ? nullptr : &record->bytes;
        block.forgotten = forgotten;
    }
    return block.bytes != nullptr && Inside(*block.bytes, reinterpret_cast<std::uintptr_t>(address), available);
}

BlockRef BlockHolding(const void* address, std::size_t& available) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    BlockIndex& index = Index();
    for (uint32_t handle : index.recent) {
        ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock);
        if (record != nullptr && Inside(record->bytes, at, available)) {
            return BlockRef{handle, &record->bytes, Objects().forgotten};
        }
    }
    for (uint32_t handle : index.live) {
        ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock);
        if (record != nullptr && Inside(record->bytes, at, available)) {
            return BlockRef{handle, &record->bytes, Objects().forgotten};
        }
    }
    return BlockRef{};
}

bool BytesAfter(const void* address, std::size_t& available) {
    return BlockHolding(address, available).handle != 0;
}

}  // namespace detail

uint32_t HostAllocBlock(std::size_t size, std::string_view label) {
    // The label is copied into a string because a view's text need not be terminated or outlive
    // the call.
    return detail::AllocBlock(Owner::Host, nullptr, size, std::string(label));
}

uint32_t HostAllocBlock(const void* data, std::size_t size, std::string_view label) {
    return detail::AllocBlock(Owner::Host, data, size, std::string(label));
}

uint32_t HostAllocText(std::string_view text, std::string_view label) {
    // The copy supplies the terminating zero that a view may lack; "abc" becomes a block of 4
    // bytes.
    std::string copy(text);
    return detail::AllocBlock(Owner::Host, copy.c_str(), copy.size() + 1, std::string(label));
}

bool HostFreeBlock(uint32_t handle) {
    // The kind is checked here because UnregisterObject accepts a handle of any kind and would
    // release a note or database just as readily.
    if (detail::FindObject(handle, ObjectKind::MemoryBlock) == nullptr) {
        return false;
    }
    detail::UnregisterObject(handle);
    return true;
}

// Returns a copy, so changes to it don't reach the block. A dead handle and an empty block both
// give an empty vector.
std::vector<uint8_t> BlockContents(uint32_t handle) {
    auto* bytes = detail::BlockBytes(handle);
    return bytes == nullptr ? std::vector<uint8_t>{} : *bytes;
}

}  // namespace notescore
