// A database's table of note IDs: every ID added is found at its position, an ID is added
// once, and IDs that are absent (or 0) are not found, whatever pattern the IDs follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "note_index.h"

using notescore::detail::NoteIndex;

namespace {

struct IdPattern {
    const char* name;
    std::vector<uint32_t> ids;
};

std::vector<uint32_t> Ids(uint32_t count, uint32_t first, uint32_t step) {
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) {
        ids.push_back(first + i * step);
    }
    return ids;
}

std::vector<IdPattern> Patterns() {
    std::vector<uint32_t> mixed = Ids(300, 4, 4);
    for (uint32_t id : {0xFFFFFFFFu, 0x80000000u, 0x00010000u, 0x00010001u, 0x7FFFFFFFu}) {
        mixed.push_back(id);
    }
    return {
        {"one", {1}},
        {"in order", Ids(5000, 1, 1)},
        {"every fourth", Ids(5000, 4, 4)},
        {"across the fold", Ids(3000, 0xFFFF0000u, 17)},
        // Multiples of a large power of two land on one place without the fold.
        {"multiples of 2^16", Ids(2000, 1u << 16, 1u << 16)},
        {"multiples of 2^20", Ids(4000, 1u << 20, 1u << 20)},
        {"descending", [] {
             std::vector<uint32_t> ids = Ids(3000, 1, 3);
             return std::vector<uint32_t>(ids.rbegin(), ids.rend());
         }()},
        {"mixed", mixed},
    };
}

TEST(NoteIndexTest, FindsEveryIdAtItsPositionAndNoOther) {
    for (const IdPattern& pattern : Patterns()) {
        SCOPED_TRACE(pattern.name);
        for (bool reserved : {false, true}) {
            NoteIndex index;
            if (reserved) {
                index.reserve(pattern.ids.size());
            }
            for (std::size_t i = 0; i < pattern.ids.size(); ++i) {
                auto [entry, added] = index.emplace(pattern.ids[i], i);
                ASSERT_TRUE(added) << "ID " << pattern.ids[i];
                ASSERT_EQ(entry->second, i);
            }
            EXPECT_EQ(index.size(), pattern.ids.size());
            for (std::size_t i = 0; i < pattern.ids.size(); ++i) {
                auto found = index.find(pattern.ids[i]);
                ASSERT_NE(found, index.end()) << "ID " << pattern.ids[i];
                EXPECT_EQ(found->first, pattern.ids[i]);
                EXPECT_EQ(found->second, i);
                EXPECT_EQ(index.count(pattern.ids[i]), 1u);
            }
            // An ID added again keeps its first position.
            auto [again, addedAgain] = index.emplace(pattern.ids.front(), 999999);
            EXPECT_FALSE(addedAgain);
            EXPECT_EQ(again->second, 0u);
            EXPECT_EQ(index.size(), pattern.ids.size());
        }
    }
}

TEST(NoteIndexTest, AbsentIdsAndZeroAreNotFound) {
    NoteIndex empty;
    EXPECT_EQ(empty.find(4), empty.end());
    EXPECT_EQ(empty.count(4), 0u);

    NoteIndex index;
    for (uint32_t id : Ids(1000, 8, 8)) {
        index.emplace(id, id / 8);
    }
    for (uint32_t id : {0u, 4u, 12u, 8004u, 8008u, 0xFFFFFFFFu, 0x80000008u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(index.find(id), index.end());
        EXPECT_EQ(index.count(id), 0u);
    }
    // 0 is never a note's ID: it is refused and not counted.
    EXPECT_FALSE(index.emplace(0, 5).second);
    EXPECT_EQ(index.size(), 1000u);
}

}  // namespace
