// ID tables: 320 IdTableCreate, 321 IdTableInsert, 323 IdTableScan, 861 IdTableDestroy, and the
// host-side tables; and the short cut of the scan, fed out of order during a scan, against a
// set.
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "core_fixture.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/status.h"

using namespace notescore;

namespace {

using IdTableTest = CoreTest;
using FastPathTest = CoreTest;

std::vector<uint32_t> ScanAll(uint32_t table) {
    std::vector<uint32_t> ids;
    uint32_t id = 0;
    for (int32_t first = 1; IdTableScan(table, first, &id) != 0; first = 0) {
        ids.push_back(id);
    }
    return ids;
}

TEST_F(IdTableTest, ScanYieldsAscendingIdsOnceEachIncludingBit31) {
    uint32_t table = 0;
    ASSERT_EQ(IdTableCreate(4, &table), 0);
    ASSERT_NE(table, 0u);
    const uint32_t inserts[] = {0x30, 0x80000002u, 0x10, 0x30, 0x20, 0x80000001u, 0x10};
    const int32_t expectedNew[] = {1, 1, 1, 0, 1, 1, 0};
    for (std::size_t i = 0; i < std::size(inserts); ++i) {
        int32_t inserted = -1;
        EXPECT_EQ(IdTableInsert(table, inserts[i], &inserted), 0);
        EXPECT_EQ(inserted, expectedNew[i]) << "insert " << i;
    }
    EXPECT_EQ(ScanAll(table), (std::vector<uint32_t>{0x10, 0x20, 0x30, 0x80000001u, 0x80000002u}));
    EXPECT_EQ(IdTableDestroy(table), 0);
    EXPECT_AUDIT_CLEAN();
}

// IDs a hash of the IDs' own bits would send to a few places, in the orders that bring in the
// table's set: each is new once, and the scan yields each once, ascending.
TEST_F(IdTableTest, ChosenIdsInAnyOrderScanAscendingOnceEach) {
    uint32_t inverse = 2654435761u;  // products with the multiplicative hash's constant end in few places
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 2654435761u * inverse;
    }
    std::vector<uint32_t> smallProducts, powersOfTwo, lowBitsShared;
    for (uint32_t i = 1; i <= 6000; ++i) {
        smallProducts.push_back((((i % 1500) << 19) | (i / 1500)) * inverse);
        powersOfTwo.push_back(i << 19);
        lowBitsShared.push_back((i << 20) | 0x80000005u);
    }
    const struct {
        const char* name;
        std::vector<uint32_t> ids;
    } patterns[] = {
        {"products in few places", smallProducts},
        {"products in few places, descending",
         [&] {
             std::vector<uint32_t> ids = smallProducts;
             std::sort(ids.rbegin(), ids.rend());
             return ids;
         }()},
        {"multiples of 2^19, descending", std::vector<uint32_t>(powersOfTwo.rbegin(), powersOfTwo.rend())},
        {"low bits shared, bit 31 set, descending",
         std::vector<uint32_t>(lowBitsShared.rbegin(), lowBitsShared.rend())},
    };
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        uint32_t table = 0;
        ASSERT_EQ(IdTableCreate(4, &table), 0);
        std::set<uint32_t> model;
        // Each ID twice, the second time when all are in: new the first time only.
        for (int round = 0; round < 2; ++round) {
            for (uint32_t id : pattern.ids) {
                int32_t inserted = -1;
                ASSERT_EQ(IdTableInsert(table, id, &inserted), 0);
                ASSERT_EQ(inserted, model.insert(id).second ? 1 : 0) << "ID " << id << ", round " << round;
            }
        }
        EXPECT_EQ(ScanAll(table), std::vector<uint32_t>(model.begin(), model.end()));
        EXPECT_EQ(IdTableDestroy(table), 0);
    }
    EXPECT_AUDIT_CLEAN();
}

TEST_F(IdTableTest, InsertedFlagMayBeNull) {
    uint32_t table = 0;
    ASSERT_EQ(IdTableCreate(4, &table), 0);
    EXPECT_EQ(IdTableInsert(table, 7, nullptr), 0);
    EXPECT_EQ(IdTableContents(table), std::vector<NoteId>{7});
    IdTableDestroy(table);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(IdTableTest, FirstRestartsTheScanAndAnEndedScanStaysEnded) {
    uint32_t table = HostCreateIdTable({3, 1, 2});
    uint32_t id = 0;
    ASSERT_NE(IdTableScan(table, 1, &id), 0);
    EXPECT_EQ(id, 1u);
    ASSERT_NE(IdTableScan(table, 0, &id), 0);
    EXPECT_EQ(id, 2u);
    ASSERT_NE(IdTableScan(table, 1, &id), 0);  // restart
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(ScanAll(table), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(IdTableScan(table, 0, &id), 0);
    EXPECT_EQ(IdTableScan(table, 0, &id), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(IdTableTest, InsertDuringAScanIsSeenWhenItLiesAhead) {
    uint32_t table = HostCreateIdTable({10, 30});
    uint32_t id = 0;
    ASSERT_NE(IdTableScan(table, 1, &id), 0);
    EXPECT_EQ(IdTableInsert(table, 20, nullptr), 0);
    EXPECT_EQ(IdTableInsert(table, 5, nullptr), 0);  // behind the scan
    std::vector<uint32_t> rest;
    while (IdTableScan(table, 0, &id) != 0) rest.push_back(id);
    EXPECT_EQ(rest, (std::vector<uint32_t>{20, 30}));
}

TEST_F(IdTableTest, EmptyTableScansNothing) {
    uint32_t table = HostCreateIdTable();
    uint32_t id = 99;
    EXPECT_EQ(IdTableScan(table, 1, &id), 0);
    EXPECT_EQ(id, 99u);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(IdTableTest, HostTablesAreOwnedByTheHost) {
    uint32_t table = HostCreateIdTable({5, 5, 1});
    EXPECT_EQ(IdTableContents(table), (std::vector<NoteId>{1, 5}));
    EXPECT_AUDIT_CLEAN();
    EXPECT_TRUE(HostDestroyIdTable(table));
    EXPECT_FALSE(HostDestroyIdTable(table));
    EXPECT_FALSE(IdTableExists(table));
}

TEST_F(IdTableTest, DestroyingAHostTableIsAViolation) {
    uint32_t table = HostCreateIdTable({1});
    EXPECT_EQ(IdTableDestroy(table), 0);
    ASSERT_EQ(Violations().size(), 1u);
    EXPECT_NE(Violations()[0].find("belongs to the host"), std::string::npos);
}

TEST_F(IdTableTest, DeadOrForeignHandlesAreRefusedAndRecorded) {
    uint32_t table = 0;
    ASSERT_EQ(IdTableCreate(4, &table), 0);
    ASSERT_EQ(IdTableDestroy(table), 0);
    uint32_t id = 0;
    EXPECT_EQ(IdTableInsert(table, 1, nullptr), ERR_ID_TABLE_INVALID);
    EXPECT_EQ(IdTableScan(table, 1, &id), 0);
    EXPECT_EQ(IdTableDestroy(table), ERR_ID_TABLE_INVALID);
    EXPECT_EQ(Violations().size(), 3u) << AuditReport();
    EXPECT_EQ(IdTableCreate(4, nullptr), ERR_BAD_ARGUMENT);
}

TEST_F(IdTableTest, EachOperationFailsWhenInjected) {
    uint32_t table = HostCreateIdTable({1});
    uint32_t created = 0;
    FailCall(ORDINAL_IdTableCreate, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(IdTableCreate(4, &created), ERR_INJECTED_FAULT);
    EXPECT_EQ(created, 0u);
    FailCall(ORDINAL_IdTableInsert, 1, ERR_NO_MEMORY);
    EXPECT_EQ(IdTableInsert(table, 2, nullptr), ERR_NO_MEMORY);
    EXPECT_EQ(IdTableContents(table), std::vector<NoteId>{1});
    FailCall(ORDINAL_IdTableScan, 1, ERR_INJECTED_FAULT);
    uint32_t id = 0;
    EXPECT_EQ(IdTableScan(table, 1, &id), 0);  // the scan ends
    FailCall(ORDINAL_IdTableDestroy, 1, ERR_INJECTED_FAULT);
    uint32_t own = 0;
    ASSERT_EQ(IdTableCreate(4, &own), 0);
    EXPECT_EQ(IdTableDestroy(own), ERR_INJECTED_FAULT);
    EXPECT_TRUE(IdTableExists(own));
    EXPECT_EQ(IdTableDestroy(own), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(IdTableTest, LibraryTableLeftAliveFailsTheAudit) {
    uint32_t table = 0;
    ASSERT_EQ(IdTableCreate(4, &table), 0);
    EXPECT_FALSE(LibraryLeftNothing());
    IdTableDestroy(table);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(FastPathTest, IdTablesFedOutOfOrderDuringScansMatchASet) {
    // Inserts in rising runs and out of order, with scan steps (and restarts) among them,
    // against a std::set and the scan's own rule: the next ID after the last one yielded.
    std::minstd_rand random(7);
    uint32_t table = 0;
    ASSERT_EQ(IdTableCreate(4, &table), 0);
    std::set<uint32_t> model;
    bool started = false;
    uint32_t last = 0;
    uint32_t rising = 100;
    for (int step = 0; step < 4000; ++step) {
        auto what = static_cast<unsigned>(random() % 10);
        if (what < 6) {
            uint32_t id =
                what < 3 ? (rising += static_cast<uint32_t>(1 + random() % 3)) : static_cast<uint32_t>(random() % 400);
            int32_t inserted = -1;
            ASSERT_EQ(IdTableInsert(table, id, &inserted), 0);
            EXPECT_EQ(inserted, model.insert(id).second ? 1 : 0) << "step " << step;
        } else {
            bool first = what == 9;
            auto next = (first || !started) ? model.begin() : model.upper_bound(last);
            uint32_t id = 0;
            int32_t yielded = IdTableScan(table, first ? 1 : 0, &id);
            if (first) {
                started = false;
            }
            ASSERT_EQ(yielded != 0, next != model.end()) << "step " << step;
            if (yielded != 0) {
                EXPECT_EQ(id, *next) << "step " << step;
                started = true;
                last = id;
            }
        }
    }
    EXPECT_EQ(IdTableDestroy(table), 0);
}

}  // namespace
