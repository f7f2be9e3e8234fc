// The arena a loaded database keeps its notes' item lists in: room of the size and alignment
// asked, never shared between two requests, across chunks of any size.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "note_arena.h"

using notescore::detail::NoteArena;

namespace {

struct Request {
    std::size_t size;
    std::size_t align;
};

// Hands out every request, fills each room with a byte of its own, then checks that every
// room still holds its byte and its alignment: no two rooms overlap.
void ExpectSeparateAlignedRooms(NoteArena& arena, const std::vector<Request>& requests) {
    std::vector<unsigned char*> rooms;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        auto* room = static_cast<unsigned char*>(arena.Allocate(requests[i].size, requests[i].align));
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % requests[i].align, 0u) << "request " << i;
        std::memset(room, static_cast<int>(i % 251 + 1), requests[i].size);
        rooms.push_back(room);
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const unsigned char mark = static_cast<unsigned char>(i % 251 + 1);
        for (std::size_t b = 0; b < requests[i].size; ++b) {
            if (rooms[i][b] != mark) {
                ADD_FAILURE() << "request " << i << " (" << requests[i].size << " bytes) overwritten at byte " << b;
                return;
            }
        }
    }
}

TEST(NoteArenaTest, SmallRequestsOfEveryAlignmentGetRoomsOfTheirOwn) {
    std::vector<Request> requests;
    for (std::size_t i = 0; i < 20000; ++i) {  // some 1.5 MB: several chunks
        const std::size_t aligns[] = {1, 2, 4, 8, alignof(std::max_align_t)};
        requests.push_back({1 + (i * 37) % 150, aligns[i % 5]});
    }
    NoteArena arena;
    ExpectSeparateAlignedRooms(arena, requests);
}

// A request larger than any chunk gets a chunk of its own; the chunk after it goes on as
// before, and a request of no bytes is harmless.
TEST(NoteArenaTest, RequestsLargerThanAChunkAndOfNoBytes) {
    NoteArena arena;
    ExpectSeparateAlignedRooms(arena, {{10, 1},
                                       {1u << 20, 8},
                                       {0, 1},
                                       {100u << 20, alignof(std::max_align_t)},
                                       {3, 1},
                                       {0, 16},
                                       {300u << 10, 4},
                                       {5, 2}});
}

// Arenas are independent: what one hands out is not touched by another or by its end.
TEST(NoteArenaTest, AnArenaEndsWithoutTouchingAnother) {
    NoteArena kept;
    auto* room = static_cast<char*>(kept.Allocate(64));
    std::memset(room, 'k', 64);
    {
        NoteArena dropped;
        std::memset(dropped.Allocate(4u << 20), 'd', 4u << 20);
        std::memset(dropped.Allocate(64), 'd', 64);
    }
    EXPECT_EQ(std::string(room, 64), std::string(64, 'k'));
    std::memset(kept.Allocate(1u << 20), 'k', 1u << 20);
}

}  // namespace
