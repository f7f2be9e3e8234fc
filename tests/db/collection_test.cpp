// Collection reads (2848 CollectionReadEntries) across capped reads, with categories and
// duplicates.
#include <cstring>

#include "core_fixture.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/memory.h"
#include "notescore/status.h"

using namespace notescore;

namespace {

using CollectionTest = CoreTest;

struct ReadResult {
    Status status = 0;
    std::vector<uint32_t> ids;
    uint32_t returned = 0;
    uint16_t flags = 0;
    uint32_t buffer = 0;
};

// One read as the library makes it; the buffer is consumed and freed as the library does.
ReadResult ReadOnce(uint16_t collection, uint8_t* position, uint32_t skip = 1, uint32_t count = 65535) {
    ReadResult r;
    r.status = CollectionReadEntries(collection, position, 1, skip, 1, count, 1, &r.buffer, nullptr, nullptr,
                                     &r.returned, &r.flags);
    if (r.buffer != 0) {
        auto* ids = static_cast<const uint32_t*>(OSLockHandle(r.buffer));
        r.ids.assign(ids, ids + r.returned);
        OSUnlockHandle(r.buffer);
        OSFreeHandle(r.buffer);
    }
    return r;
}

// The whole view as the library reads it: repeat while signal 0x20 is set.
std::vector<uint32_t> ReadAll(uint16_t collection, int* reads = nullptr) {
    uint8_t position[132] = {};
    std::vector<uint32_t> all;
    int n = 0;
    ReadResult r;
    do {
        r = ReadOnce(collection, position);
        EXPECT_EQ(r.status, 0);
        all.insert(all.end(), r.ids.begin(), r.ids.end());
        ++n;
    } while ((r.flags & 0x20) != 0 && n < 100000);
    if (reads != nullptr) *reads = n;
    return all;
}

class CollectionFixture : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        db = CreateDatabase("orders");
        for (NoteId id : {0x10u, 0x14u, 0x18u}) {
            ASSERT_TRUE(AddNote(db, id));
        }
    }
    uint32_t db = 0;
    // Two categories, a document listed twice.
    const std::vector<NoteId> entries{0x80000001u, 0x10, 0x14, 0x80000002u, 0x18, 0x10};
};

TEST_F(CollectionFixture, EveryCapReadsTheWholeViewInOrder) {
    uint16_t collection = CreateCollection(db, entries);
    ASSERT_NE(collection, 0);
    struct Case {
        uint32_t cap;
        int reads;
    };
    for (Case c : {Case{1, 6}, Case{2, 3}, Case{4, 2}, Case{6, 1}, Case{kDefaultCollectionReadCap, 1}}) {
        SCOPED_TRACE(c.cap);
        SetCollectionReadCap(c.cap);
        int reads = 0;
        EXPECT_EQ(ReadAll(collection, &reads), entries);
        EXPECT_EQ(reads, c.reads);
    }
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, CapIsAtLeastOneAndResetRestoresTheDefault) {
    SetCollectionReadCap(0);
    EXPECT_EQ(CollectionReadCap(), 1u);
    SetCollectionReadCap(7);
    ResetCore();
    EXPECT_EQ(CollectionReadCap(), kDefaultCollectionReadCap);
}

TEST_F(CollectionFixture, DefaultCapIs16384Entries) {
    EXPECT_EQ(CollectionReadCap(), kDefaultCollectionReadCap);
    std::vector<NoteId> many(40000, 0x10);
    uint16_t collection = CreateCollection(db, many);
    uint8_t position[132] = {};
    ReadResult r = ReadOnce(collection, position);
    EXPECT_EQ(r.returned, 16384u);
    EXPECT_EQ(r.flags & 0x20, 0x20);
    int reads = 0;
    EXPECT_EQ(ReadAll(collection, &reads).size(), 40000u);
    EXPECT_EQ(reads, 3);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, PositionEndsOnTheLastEntryReturned) {
    SetCollectionReadCap(2);
    uint16_t collection = CreateCollection(db, entries);
    uint8_t position[132] = {};
    ReadResult first = ReadOnce(collection, position);
    EXPECT_EQ(first.ids, (std::vector<uint32_t>{0x80000001u, 0x10}));
    EXPECT_EQ(first.flags & 0x20, 0x20);
    // Skipping 0 from there re-reads the entry the position stands on.
    ReadResult again = ReadOnce(collection, position, 0, 1);
    EXPECT_EQ(again.ids, std::vector<uint32_t>{0x10});
    // Skipping 2 passes one entry by.
    ReadResult skipped = ReadOnce(collection, position, 2, 1);
    EXPECT_EQ(skipped.ids, std::vector<uint32_t>{0x80000002u});
    ReadResult rest = ReadOnce(collection, position, 1, 65535);
    EXPECT_EQ(rest.ids, (std::vector<uint32_t>{0x18, 0x10}));
    EXPECT_EQ(rest.flags & 0x20, 0);
    ReadResult past = ReadOnce(collection, position);
    EXPECT_EQ(past.status, 0);
    EXPECT_EQ(past.returned, 0u);
    EXPECT_EQ(past.buffer, 0u);
    EXPECT_EQ(past.flags & 0x20, 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, ReturnCountBelowTheCapLimitsTheRead) {
    uint16_t collection = CreateCollection(db, entries);
    uint8_t position[132] = {};
    ReadResult r = ReadOnce(collection, position, 1, 4);
    EXPECT_EQ(r.ids, (std::vector<uint32_t>{0x80000001u, 0x10, 0x14, 0x80000002u}));
    EXPECT_EQ(r.flags & 0x20, 0x20);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, EmptyViewReturnsNoBufferAndNoMoreSignal) {
    uint16_t collection = CreateCollection(db, {});
    uint8_t position[132] = {};
    ReadResult r = ReadOnce(collection, position);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.buffer, 0u);
    EXPECT_EQ(r.returned, 0u);
    EXPECT_EQ(r.flags, 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, OptionalOutputsAreFilledWhenAsked) {
    uint16_t collection = CreateCollection(db, entries);
    uint8_t position[132] = {};
    uint32_t buffer = 0, skipped = 99, returned = 0;
    uint16_t length = 0, flags = 0;
    ASSERT_EQ(CollectionReadEntries(collection, position, 1, 1, 1, 3, 1, &buffer, &length, &skipped, &returned, &flags),
              0);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(skipped, 1u);
    EXPECT_EQ(returned, 3u);
    EXPECT_EQ(BlockContents(buffer).size(), 12u);
    OSFreeHandle(buffer);
    // Every output but the buffer may be null.
    ASSERT_EQ(CollectionReadEntries(collection, position, 1, 1, 1, 3, 1, &buffer, nullptr, nullptr, nullptr, nullptr),
              0);
    OSFreeHandle(buffer);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, ReportedBufferLengthIsNeverTruncated) {
    std::vector<NoteId> many(20000, 0x10);
    uint16_t collection = CreateCollection(db, many);
    uint8_t position[132] = {};
    uint32_t buffer = 0, returned = 0;
    uint16_t length = 0;
    ASSERT_EQ(
        CollectionReadEntries(collection, position, 1, 1, 1, 65535, 1, &buffer, &length, nullptr, &returned, nullptr),
        0);
    EXPECT_EQ(static_cast<uint32_t>(length), returned * 4);
    EXPECT_EQ(BlockContents(buffer).size(), length);
    OSFreeHandle(buffer);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, BadHandlesAndArgumentsAreRefused) {
    uint16_t collection = CreateCollection(db, entries);
    uint8_t position[132] = {};
    uint32_t buffer = 0, returned = 0;
    uint16_t flags = 0;
    EXPECT_EQ(CollectionReadEntries(static_cast<uint16_t>(collection + 7), position, 1, 1, 1, 65535, 1, &buffer,
                                    nullptr, nullptr, &returned, &flags),
              ERR_COLLECTION_INVALID);
    EXPECT_EQ(
        CollectionReadEntries(collection, nullptr, 1, 1, 1, 65535, 1, &buffer, nullptr, nullptr, &returned, &flags),
        ERR_BAD_ARGUMENT);
    EXPECT_EQ(
        CollectionReadEntries(collection, position, 1, 1, 1, 65535, 1, nullptr, nullptr, nullptr, &returned, &flags),
        ERR_BAD_ARGUMENT);
    uint8_t foreign[132];
    std::memset(foreign, 0xAB, sizeof foreign);
    EXPECT_EQ(
        CollectionReadEntries(collection, foreign, 1, 1, 1, 65535, 1, &buffer, nullptr, nullptr, &returned, &flags),
        ERR_BAD_ARGUMENT);
    // A position of one collection does not fit another.
    uint16_t other = CreateCollection(db, entries);
    ASSERT_EQ(ReadOnce(collection, position, 1, 1).status, 0);
    EXPECT_EQ(ReadOnce(other, position).status, ERR_BAD_ARGUMENT);
    // A collection whose database is gone is gone too.
    ASSERT_TRUE(DeleteDatabase(db));
    uint8_t fresh[132] = {};
    EXPECT_EQ(ReadOnce(other, fresh).status, ERR_COLLECTION_INVALID);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, InjectedFailureReturnsNothing) {
    uint16_t collection = CreateCollection(db, entries);
    uint8_t position[132] = {};
    FailCall(ORDINAL_CollectionReadEntries, 1, ERR_INJECTED_FAULT);
    ReadResult r = ReadOnce(collection, position);
    EXPECT_EQ(r.status, ERR_INJECTED_FAULT);
    EXPECT_EQ(r.buffer, 0u);
    // The position did not move.
    EXPECT_EQ(ReadOnce(collection, position, 1, 1).ids, std::vector<uint32_t>{0x80000001u});
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CollectionFixture, UnfreedBufferFailsTheAudit) {
    uint16_t collection = CreateCollection(db, entries);
    uint8_t position[132] = {};
    uint32_t buffer = 0, returned = 0;
    uint16_t flags = 0;
    ASSERT_EQ(
        CollectionReadEntries(collection, position, 1, 1, 1, 65535, 1, &buffer, nullptr, nullptr, &returned, &flags),
        0);
    EXPECT_FALSE(LibraryLeftNothing());
    EXPECT_NE(AuditReport().find("collection buffer"), std::string::npos);
}

TEST_F(CollectionFixture, CollectionsKeepTheirEntriesAndHandlesAre16Bit) {
    uint16_t a = CreateCollection(db, entries);
    uint16_t b = CreateCollection(db, {0x14});
    EXPECT_NE(a, b);
    EXPECT_EQ(CollectionEntries(a), entries);
    EXPECT_EQ(CollectionEntries(b), std::vector<NoteId>{0x14});
    EXPECT_TRUE(DeleteCollection(b));
    EXPECT_FALSE(DeleteCollection(b));
    EXPECT_EQ(CreateCollection(db + 100, {}), 0);
}

}  // namespace
