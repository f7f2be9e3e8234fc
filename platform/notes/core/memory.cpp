// Memory handles: 182 lock, 183 unlock, 143 free, and the host-side allocation API.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "call_gate.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/memory.h"
#include "notescore/status.h"
#include "registry.h"

namespace notescore {
namespace detail {
namespace {

std::map<uint32_t, std::vector<uint8_t>>& Blocks() {
    static std::map<uint32_t, std::vector<uint8_t>> blocks;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        OnReset([] { Blocks().clear(); });
    }
    return blocks;
}

}  // namespace

uint32_t AllocBlock(Owner owner, const void* data, std::size_t size, std::string label) {
    uint32_t handle = RegisterObject(ObjectKind::MemoryBlock, owner, std::move(label));
    std::vector<uint8_t> bytes(size);
    // A locked empty block still gets a valid address.
    bytes.reserve(size == 0 ? 1 : size);
    if (data != nullptr && size != 0) {
        std::memcpy(bytes.data(), data, size);
    }
    Blocks().emplace(handle, std::move(bytes));
    return handle;
}

std::vector<uint8_t>* BlockBytes(uint32_t handle) {
    auto& blocks = Blocks();
    auto it = blocks.find(handle);
    return it == blocks.end() ? nullptr : &it->second;
}

bool BytesAfter(const void* address, std::size_t& available) {
    auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const auto& entry : Blocks()) {
        auto begin = reinterpret_cast<std::uintptr_t>(entry.second.data());
        // An empty block still owns its (unreadable) first address.
        bool inside = at < begin + entry.second.size() || (entry.second.empty() && at == begin);
        if (at >= begin && inside) {
            available = begin + entry.second.size() - at;
            return true;
        }
    }
    return false;
}

}  // namespace detail

uint32_t HostAllocBlock(std::size_t size, std::string_view label) {
    return detail::AllocBlock(Owner::Host, nullptr, size, std::string(label));
}

uint32_t HostAllocBlock(const void* data, std::size_t size, std::string_view label) {
    return detail::AllocBlock(Owner::Host, data, size, std::string(label));
}

uint32_t HostAllocText(std::string_view text, std::string_view label) {
    std::string copy(text);
    return detail::AllocBlock(Owner::Host, copy.c_str(), copy.size() + 1, std::string(label));
}

bool HostFreeBlock(uint32_t handle) {
    if (detail::FindObject(handle, ObjectKind::MemoryBlock) == nullptr) {
        return false;
    }
    detail::Blocks().erase(handle);
    detail::UnregisterObject(handle);
    return true;
}

std::vector<uint8_t> BlockContents(uint32_t handle) {
    auto* bytes = detail::BlockBytes(handle);
    return bytes == nullptr ? std::vector<uint8_t>{} : *bytes;
}

}  // namespace notescore

using namespace notescore;
using notescore::detail::FindObject;
using notescore::detail::NoteViolation;

extern "C" {

void* NOTESAPI OSLockHandle(uint32_t handle) {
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
    return detail::BlockBytes(handle)->data();
}

uint16_t NOTESAPI OSUnlockHandle(uint32_t handle) {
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
        NoteViolation("unlock of handle " + std::to_string(handle) + " (" + record->label + "), which is not locked");
        return ERR_NOT_LOCKED;
    }
    --record->locks;
    return 0;
}

uint16_t NOTESAPI OSFreeHandle(uint32_t handle) {
    if (auto injected = detail::EnterCall(ORDINAL_OSFreeHandle, handle)) {
        return *injected;
    }
    detail::ObjectRecord* record = FindObject(handle, ObjectKind::MemoryBlock);
    if (record == nullptr) {
        NoteViolation("free of handle " + std::to_string(handle) + ", which is not a live memory block");
        return ERR_INVALID_HANDLE;
    }
    if (record->owner == Owner::Host) {
        NoteViolation("the library freed handle " + std::to_string(handle) + " (" + record->label + "), which belongs to the host");
    }
    if (record->locks != 0) {
        NoteViolation("free of handle " + std::to_string(handle) + " (" + record->label + ") while it is locked");
    }
    detail::Blocks().erase(handle);
    detail::UnregisterObject(handle);
    return 0;
}

}  // extern "C"
