// The handles' short cuts give what the long way gives: the flat handle map keeps colliding
// handles found through inserts and erasures, and the handle table finds every live handle
// through growth and removals.
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core_fixture.h"
#include "handle_map.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/memory.h"

using namespace notescore;

namespace {

using FastPathTest = CoreTest;

TEST(HandleMapTest, CollidingHandlesStayFoundThroughInsertsAndErasures) {
    // Multiples of 4096 share the first entry as their home in every table of up to 4096
    // entries, and 175 plus a multiple the last one, so they make long runs (some wrapping
    // round the end) that erasures must close up; other handles land in and around them.
    std::minstd_rand random(3);
    detail::HandleMap map;
    std::map<uint32_t, uint32_t> model;
    for (int step = 0; step < 20000; ++step) {
        auto pick = static_cast<uint32_t>(random() % 300);
        uint32_t handle = pick < 100 ? (pick + 1) * 4096u : pick < 200 ? 175 + pick * 4096u : pick * 7 + 1;
        if (model.count(handle) != 0 && random() % 2 == 0) {
            EXPECT_EQ(map.Erase(handle), model[handle]) << "step " << step;
            model.erase(handle);
        } else if (model.count(handle) == 0) {
            auto slot = static_cast<uint32_t>(step);
            map.Insert(handle, slot);
            model[handle] = slot;
        }
        if (step % 500 == 0) {
            for (uint32_t h = 1; h <= 2200; ++h) {
                for (uint32_t k : {h, h * 4096u, 175 + h * 4096u}) {
                    auto it = model.find(k);
                    ASSERT_EQ(map.Find(k), it == model.end() ? detail::HandleMap::kNone : it->second) << k;
                }
            }
        }
    }
    EXPECT_EQ(map.Size(), model.size());
    EXPECT_EQ(map.Erase(12345), detail::HandleMap::kNone);
    EXPECT_EQ(map.Find(0), detail::HandleMap::kNone);
}

TEST_F(FastPathTest, EveryLiveHandleIsFoundThroughGrowthAndRemovals) {
    std::vector<uint32_t> blocks;
    for (uint32_t i = 0; i < 20000; ++i) {
        blocks.push_back(detail::AllocBlock(Owner::Library, &i, sizeof i, "numbered block"));
    }
    // Free a scattered two thirds or so, so that runs of the table close up in every pattern.
    std::vector<bool> freed(blocks.size(), false);
    std::minstd_rand random(12);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        std::size_t i = random() % blocks.size();
        if (!freed[i]) {
            ASSERT_EQ(OSFreeHandle(blocks[i]), 0);
            freed[i] = true;
        }
    }
    for (uint32_t i = 0; i < 15000; ++i) {  // new handles land among the survivors
        blocks.push_back(detail::AllocBlock(Owner::Library, &i, sizeof i, "numbered block"));
        freed.push_back(false);
    }
    std::size_t alive = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        auto* bytes = static_cast<const uint32_t*>(OSLockHandle(blocks[i]));
        if (freed[i]) {
            EXPECT_EQ(bytes, nullptr);
            continue;
        }
        ++alive;
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(*bytes, i < 20000 ? i : i - 20000);
        EXPECT_EQ(OSUnlockHandle(blocks[i]), 0);
    }
    EXPECT_EQ(LiveObjects().size(), alive);
    EXPECT_EQ(Violations().size(), blocks.size() - alive);  // one per lock of a freed handle
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!freed[i]) {
            EXPECT_EQ(OSFreeHandle(blocks[i]), 0);
        }
    }
    EXPECT_TRUE(LiveObjects().empty());
}

}  // namespace
