// The note arena: chunks taken from the system (large pages where it allows), handed out
// as room for item lists, and given back all at once.
#include "note_arena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "call_gate.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace notescore::detail {

namespace {

// The first chunk is small, so that a database of a few notes costs little; each next one is
// twice as large, up to 64 MiB.
constexpr std::size_t kFirstChunk = 256u << 10;
constexpr std::size_t kLargestChunk = 64u << 20;

#if defined(__linux__)
constexpr std::size_t kLargePage = 2u << 20;

// A chunk of whole large pages, aligned to one, which the kernel may then back with large
// pages: a million notes fault in a few hundred times instead of a hundred thousand.
void* TakeChunk(std::size_t size) {
    const bool large = size >= kLargePage;
    const std::size_t asked = large ? size + kLargePage : size;
    void* mapped = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    if (!large) {
        return mapped;
    }
    auto start = reinterpret_cast<std::uintptr_t>(mapped);
    std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    std::size_t tail = (start + asked) - (aligned + size);
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    }
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint: refused is fine
    return reinterpret_cast<void*>(aligned);
}

void GiveChunk(void* base, std::size_t size) {
    munmap(base, size);
}
#else
void* TakeChunk(std::size_t size) {
    void* chunk = std::malloc(size);
    if (chunk == nullptr) {
        throw std::bad_alloc();
    }
    return chunk;
}

void GiveChunk(void* base, std::size_t) {
    std::free(base);
}
#endif

}  // namespace

NoteArena::~NoteArena() {
    for (const Chunk& chunk : chunks_) {
        GiveChunk(chunk.base, chunk.size);
    }
}

void* NoteArena::Allocate(std::size_t size, std::size_t align) {
    std::size_t skip = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
    if (skip + size > left_) {
        skip = 0;  // a new chunk starts aligned for any object
        std::size_t chunkSize = chunks_.empty() ? kFirstChunk : chunks_.back().size * 2;
        if (chunkSize > kLargestChunk) {
            chunkSize = kLargestChunk;
        }
        while (chunkSize < size) {
            chunkSize *= 2;
        }
        chunks_.reserve(chunks_.size() + 1);  // so that the push below cannot lose the chunk
        if (ArenaChunkShouldFail()) {
            throw std::bad_alloc();
        }
        void* base = TakeChunk(chunkSize);
        chunks_.push_back(Chunk{base, chunkSize});
        next_ = static_cast<char*>(base);
        left_ = chunkSize;
    }
    void* room = next_ + skip;
    next_ += skip + size;
    left_ -= skip + size;
    return room;
}

}  // namespace notescore::detail
