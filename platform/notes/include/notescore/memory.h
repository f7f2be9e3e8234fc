// Host-side memory: what a host allocates to hand over to the library (texts, compiled
// formulas, descriptor arrays). The library reaches these blocks through 182 OSLockHandle,
// 183 OSUnlockHandle and 143 OSFreeHandle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace notescore {

// A block of size bytes owned by the host, zero-filled; returns its handle (nonzero).
uint32_t HostAllocBlock(std::size_t size, std::string_view label = "host block");
uint32_t HostAllocBlock(const void* data, std::size_t size, std::string_view label = "host block");

// A NUL-terminated copy of text.
uint32_t HostAllocText(std::string_view text, std::string_view label = "host text");

// Frees a host block. Returns false for an unknown handle.
bool HostFreeBlock(uint32_t handle);

// A copy of a live block's bytes (empty for an unknown handle).
std::vector<uint8_t> BlockContents(uint32_t handle);

}  // namespace notescore
