// A database's table of note IDs: every ID added is found at its position, an ID is added
// once, and IDs that are absent (or 0) are not found, whatever pattern the IDs follow; IDs
// that would crowd the places their values give are placed by the keyed hash instead.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "note_index.h"

using notescore::detail::NoteIndex;

namespace {

enum class Placed { ByValue, ByKeyedHash, Either };

struct IdPattern {
    const char* name;
    std::vector<uint32_t> ids;
    Placed placed = Placed::Either;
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
    // (h << 16) | (h ^ c) folds to (h << 16) | c: every such ID starts at one of a few places.
    std::vector<uint32_t> sharedStart;
    for (uint32_t h = 1; h <= 1500; ++h) {
        for (uint32_t c = 0; c < 4; ++c) {
            sharedStart.push_back((h << 16) | (h ^ c));
        }
    }
    // A run, then IDs that start inside it: each must walk past the run's end.
    std::vector<uint32_t> runThenInside = Ids(3000, 1, 1);
    for (uint32_t id : Ids(300, 0x00400001u, 1)) {
        runThenInside.push_back(id);
    }
    return {
        {"one", {1}, Placed::ByValue},
        {"in order", Ids(5000, 1, 1), Placed::ByValue},
        {"every fourth", Ids(5000, 4, 4), Placed::ByValue},
        {"across the fold", Ids(3000, 0xFFFF0000u, 17), Placed::ByValue},
        {"sharing a start place", sharedStart, Placed::ByKeyedHash},
        {"sharing a start place, descending", std::vector<uint32_t>(sharedStart.rbegin(), sharedStart.rend()),
         Placed::ByKeyedHash},
        {"a run, then IDs that start inside it", runThenInside, Placed::ByKeyedHash},
        // Multiples of a large power of two land on one place without the fold.
        {"multiples of 2^16", Ids(2000, 1u << 16, 1u << 16)},
        {"multiples of 2^20", Ids(4000, 1u << 20, 1u << 20)},
        {"descending",
         [] {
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
            if (pattern.placed != Placed::Either) {
                EXPECT_EQ(index.seeded(), pattern.placed == Placed::ByKeyedHash);
            }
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
            // IDs next to the pattern's, in value and in start place, that it does not hold.
            std::vector<uint32_t> sorted = pattern.ids;
            std::sort(sorted.begin(), sorted.end());
            for (uint32_t id : pattern.ids) {
                for (uint32_t near : {id + 1, id ^ 0x00010000u, id ^ 0x40000000u}) {
                    if (near != 0 && !std::binary_search(sorted.begin(), sorted.end(), near)) {
                        ASSERT_EQ(index.find(near), index.end()) << "ID " << near;
                        ASSERT_EQ(index.count(near), 0u) << "ID " << near;
                    }
                }
            }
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
