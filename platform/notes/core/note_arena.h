// Internal: the memory a loaded database keeps its notes' item lists in. A description of a
// million notes holds about eight million items: taken one list at a time from the heap, their
// memory costs a call to the allocator and a page fault every few notes. The arena hands out
// room from large chunks, asks the system to back them with large pages where it can, and
// gives everything back at once when the database goes.
#pragma once

#include <cstddef>
#include <vector>

namespace notescore::detail {

class NoteArena {
public:
    NoteArena() = default;
    NoteArena(const NoteArena&) = delete;
    NoteArena& operator=(const NoteArena&) = delete;
    ~NoteArena();

    // Room for `size` bytes aligned to `align` (a power of two, at most that of any object);
    // throws std::bad_alloc when the system has no more.
    void* Allocate(std::size_t size, std::size_t align = alignof(std::max_align_t));

private:
    struct Chunk {
        void* base;
        std::size_t size;
    };
    std::vector<Chunk> chunks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace notescore::detail
