// Notes and items for the library: 2011 NoteOpen, 2008 NoteClose, 2062 ItemLookup, 2196
// ItemValueToText, 2111 TextListEntry.
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core_fixture.h"
#include "db_state.h"
#include "note_model.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/description.h"
#include "notescore/status.h"
#include "notescore/timedate.h"

using namespace notescore;

namespace {

// Parses a time literal for the tests. It returns a value, so it has to use EXPECT_TRUE: gtest's
// ASSERT macros return from the enclosing function without a value. A literal that doesn't parse
// therefore marks the test failed, with the text in the message, and the caller goes on with
// whatever t then holds.
TimeDate At(const char* iso) {
    TimeDate t{};
    EXPECT_TRUE(ParseIsoTime(iso, t)) << iso;
    return t;
}

// Gives each test one database holding one note, with seven items that between them cover text,
// text list, number, number range, time, time range and a raw type. Tests that need more add items
// to the same note. Changing an item here changes the expected texts in EachTypeConvertsToText and
// the item count in the open test.
class NoteTest : public CoreTest {
protected:
    // The base SetUp has to run before the first library call. The ASSERT macros matter here:
    // gtest skips the test body after a fatal failure in SetUp, so no test runs on a half-filled
    // note.
    void SetUp() override {
        CoreTest::SetUp();
        db = CreateDatabase("orders");
        ASSERT_TRUE(AddNote(db, kNote, At("2004-06-01 09:00"), At("2004-06-02 10:30")));
        ASSERT_TRUE(AddItem(db, kNote, "Customer", Value::Text("Acme & Sons")));
        // The empty middle entry is deliberate: it has to survive as an entry of its own, which
        // shows in the text as two separators in a row, "red,,blue".
        ASSERT_TRUE(AddItem(db, kNote, "Tags", Value::TextList({"red", "", "blue"})));
        ASSERT_TRUE(AddItem(db, kNote, "Amount", Value::Number(1234.5)));
        // Two single numbers and one range in the same value, so a conversion has to write both
        // parts: "1,2.5,3-4".
        ASSERT_TRUE(AddItem(db, kNote, "Qty", Value::Numbers({1, 2.5}, {{3, 4}})));
        ASSERT_TRUE(AddItem(db, kNote, "Due", Value::Time(At("2004-06-01 13:45"))));
        ASSERT_TRUE(AddItem(db, kNote, "Window",
                            Value::Times({At("2004-06-01")}, {{At("2004-06-02 08:00"), At("2004-06-03 17:00")}})));
        // 0x1234 is a type the text conversion has no form for. The item can still be looked up,
        // but its text is empty.
        ASSERT_TRUE(AddItem(db, kNote, "Blob", Value::Raw(0x1234, {1, 2, 3})));
    }

    // Opens the fixture's note and expects success. Each call needs a NoteClose before the test
    // checks for a clean audit, since an open note counts as something left over. On failure the
    // test is marked failed and the handle returned is normally 0.
    uint32_t Open() {
        uint32_t note = 0;
        EXPECT_EQ(NoteOpen(db, kNote, 0, &note), 0);
        return note;
    }

    // The item's text as the library asks for it (255 characters, ',').
    std::string ItemText(uint32_t note, const std::string& name, uint16_t max = 255, char separator = ',') {
        // These start at zero, so a failed lookup doesn't hand indeterminate values to the
        // conversion below. The status check is an EXPECT, which lets the helper carry on and
        // return a string.
        uint16_t type = 0;
        BlockId value{};
        uint32_t length = 0;
        Status status =
            ItemLookup(note, name.c_str(), static_cast<uint16_t>(name.size()), nullptr, &type, &value, &length);
        EXPECT_EQ(status, 0) << name;
        // One byte more than max, for the NUL. The filler 0x7F is not a NUL, so a conversion that
        // forgets its terminator is noticed: strlen then runs on to the string's own terminator at
        // max + 1, which no count within max can equal.
        std::string buffer(static_cast<std::size_t>(max) + 1, '\x7F');
        uint16_t count = ItemValueToText(type, value, length, buffer.data(), max, separator);
        // The count leaves out the NUL, so the first NUL must lie exactly at the count. This holds
        // only for texts without a NUL inside.
        EXPECT_EQ(std::strlen(buffer.c_str()), count);
        return buffer.substr(0, count);
    }

    // 8442 in decimal. Bit 31 is clear, as it must be for a note: IDs with that bit set belong to
    // categories and AddNote refuses them.
    static constexpr NoteId kNote = 0x20FA;
    uint32_t db = 0;
};

TEST_F(NoteTest, OpenGivesALibraryNoteThatCloseEnds) {
    uint32_t note = Open();
    ASSERT_NE(note, 0u);
    // Looks behind the handle at the stored note itself. The pointer is good only while the note
    // is open; after NoteClose the same handle gives null.
    const detail::StoredNote* stored = detail::OpenNoteByHandle(note);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->id, kNote);
    EXPECT_EQ(stored->items.size(), 7u);
    // An open note counts as left behind, which shows that the clean audit at the end is due to
    // NoteClose and not to a check that never sees notes.
    EXPECT_FALSE(LibraryLeftNothing());
    EXPECT_EQ(NoteClose(note), 0);
    EXPECT_EQ(detail::OpenNoteByHandle(note), nullptr);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, OpenFailures) {
    struct Case {
        const char* name;
        uint32_t database;
        NoteId id;
        Status expected;
    };
    // The IDs fail in two ways: 0x9999 was never added, and 0x80000001 has bit 31 set, which makes
    // it a category. Both give the same status. Handle 0 and db + 50, a handle this test was never
    // given, stand for a database that isn't there.
    const Case cases[] = {
        {"missing note", db, 0x9999, ERR_NOTE_NOT_FOUND},
        {"category id", db, 0x80000001u, ERR_NOTE_NOT_FOUND},
        {"no database", 0, kNote, ERR_DATABASE_INVALID},
        {"unknown database", db + 50, kNote, ERR_DATABASE_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 77 so that the check for 0 proves the failing call wrote the output. Starting
        // at 0 would pass even if NoteOpen left it alone.
        uint32_t note = 77;
        EXPECT_EQ(NoteOpen(c.database, c.id, 0, &note), c.expected);
        EXPECT_EQ(note, 0u);
    }
    EXPECT_EQ(NoteOpen(db, kNote, 0, nullptr), ERR_BAD_ARGUMENT);
    // The fault strikes the next NoteOpen from here on, although earlier calls were already made.
    // A refused open gives no handle, so the audit must be clean without a single NoteClose in
    // this test.
    FailCall(ORDINAL_NoteOpen, 1, ERR_INJECTED_FAULT);
    uint32_t note = 0;
    EXPECT_EQ(NoteOpen(db, kNote, 0, &note), ERR_INJECTED_FAULT);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, CloseFailures) {
    uint32_t note = Open();
    FailCall(ORDINAL_NoteClose, 1, ERR_INJECTED_FAULT);
    // A close that fails must leave the note open, so the caller still owns the handle and has to
    // close it again. The second call succeeds because the fault was set for one call only.
    EXPECT_EQ(NoteClose(note), ERR_INJECTED_FAULT);
    EXPECT_NE(detail::OpenNoteByHandle(note), nullptr);  // still open
    EXPECT_EQ(NoteClose(note), 0);
    // Checked before the handle is closed once too often, because that call is recorded as a
    // violation. From here on the audit would no longer be clean.
    EXPECT_AUDIT_CLEAN();
    EXPECT_EQ(NoteClose(note), ERR_NOTE_INVALID);  // closed twice: misuse
    EXPECT_EQ(Violations().size(), 1u);
}

TEST_F(NoteTest, OpenNoteOfADeletedDatabaseHasNoContent) {
    uint32_t note = Open();
    // Deleting the database takes away the content of its open notes, but not the duty to close
    // them. The handle no longer leads to a stored note and lookups are refused, yet NoteClose
    // still returns 0. None of this is counted as misuse, as the clean audit shows.
    ASSERT_TRUE(DeleteDatabase(db));
    EXPECT_EQ(detail::OpenNoteByHandle(note), nullptr);
    EXPECT_EQ(ItemLookup(note, "Customer", 8, nullptr, nullptr, nullptr, nullptr), ERR_NOTE_INVALID);
    EXPECT_EQ(NoteClose(note), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, LookupMatchesNamesIgnoringCaseAndAcceptsNullOutputs) {
    uint32_t note = Open();
    EXPECT_EQ(ItemLookup(note, "customer", 8, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ItemLookup(note, "CUSTOMER", 8, nullptr, nullptr, nullptr, nullptr), 0);
    // The length decides, not the NUL: "Customers" cut to 8 is "Customer".
    EXPECT_EQ(ItemLookup(note, "Customers", 8, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ItemLookup(note, "Customers", 9, nullptr, nullptr, nullptr, nullptr), ERR_ITEM_NOT_FOUND);
    // An empty name is an ordinary miss, whether it comes as "" or as null with length 0. Null
    // with a length above 0 is different: there are supposed to be bytes to read, so it is a bad
    // argument.
    EXPECT_EQ(ItemLookup(note, "", 0, nullptr, nullptr, nullptr, nullptr), ERR_ITEM_NOT_FOUND);
    EXPECT_EQ(ItemLookup(note, nullptr, 0, nullptr, nullptr, nullptr, nullptr), ERR_ITEM_NOT_FOUND);
    EXPECT_EQ(ItemLookup(note, nullptr, 3, nullptr, nullptr, nullptr, nullptr), ERR_BAD_ARGUMENT);
    // Each output alone.
    BlockId item{}, value{};
    uint16_t type = 0;
    uint32_t length = 0;
    EXPECT_EQ(ItemLookup(note, "Amount", 6, &item, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ItemLookup(note, "Amount", 6, nullptr, &type, nullptr, nullptr), 0);
    EXPECT_EQ(type, TYPE_NUMBER);
    EXPECT_EQ(ItemLookup(note, "Amount", 6, nullptr, nullptr, &value, nullptr), 0);
    EXPECT_EQ(ItemLookup(note, "Amount", 6, nullptr, nullptr, nullptr, &length), 0);
    EXPECT_EQ(length, 10u);  // the type word and the double
    EXPECT_EQ(NoteClose(note), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, LookupFailures) {
    uint32_t note = Open();
    EXPECT_EQ(ItemLookup(note, "Nothing", 7, nullptr, nullptr, nullptr, nullptr), ERR_ITEM_NOT_FOUND);
    // Together with the check of type below: a failed lookup must not leave a type behind that a
    // caller could take for a real one. It has to read 0 afterwards.
    FailCall(ORDINAL_ItemLookup, 1, ERR_INJECTED_FAULT);
    uint16_t type = 0;
    EXPECT_EQ(ItemLookup(note, "Amount", 6, nullptr, &type, nullptr, nullptr), ERR_INJECTED_FAULT);
    EXPECT_EQ(type, 0);
    NoteClose(note);
    EXPECT_AUDIT_CLEAN();
    // Neither the miss nor the injected fault above was recorded as a violation. Using the handle
    // after NoteClose is, and adds exactly one.
    EXPECT_EQ(ItemLookup(note, "Amount", 6, nullptr, nullptr, nullptr, nullptr), ERR_NOTE_INVALID);
    EXPECT_EQ(Violations().size(), 1u);
}

TEST_F(NoteTest, EachTypeConvertsToText) {
    uint32_t note = Open();
    struct Case {
        const char* item;
        const char* text;
    };
    // Single values come first and ranges after them, joined by the separator, with '-' between
    // the two ends of a range. A time given without a clock part shows only its date: the first
    // entry of Window is "06/01/2004", while the range ends carry hours, minutes and seconds.
    const Case cases[] = {
        {"Customer", "Acme & Sons"},
        {"Tags", "red,,blue"},
        {"Amount", "1234.5"},
        {"Qty", "1,2.5,3-4"},
        {"Due", "06/01/2004 13:45:00"},
        {"Window", "06/01/2004,06/02/2004 08:00:00-06/03/2004 17:00:00"},
        {"Blob", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemText(note, c.item), c.text) << c.item;
    }
    // The separator is the caller's choice and replaces the comma everywhere, also around the
    // empty entry.
    EXPECT_EQ(ItemText(note, "Tags", 255, ';'), "red;;blue");
    NoteClose(note);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, ValueBlockStartsWithTheTypeWord) {
    uint32_t note = Open();
    uint16_t type = 0;
    BlockId value{};
    uint32_t length = 0;
    ASSERT_EQ(ItemLookup(note, "Customer", 8, nullptr, &type, &value, &length), 0);
    EXPECT_EQ(type, TYPE_TEXT);
    // The length from ItemLookup covers the type word in front of the value: 2 bytes for it and 11
    // for "Acme & Sons". Anyone computing a text length from it has to take the 2 off.
    EXPECT_EQ(length, 2u + 11u);
    // A shorter length reads only the start of the value.
    char buffer[256];
    // 6 bytes are the type word and 4 bytes of text, so the result is "Acme". The conversion goes
    // by the length it is given, not by the size of the stored block.
    EXPECT_EQ(ItemValueToText(type, value, 6, buffer, 255, ','), 4);
    EXPECT_STREQ(buffer, "Acme");
    NoteClose(note);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, HugeValuesAreCutAtMaxAndNeverOverflow) {
    // Longer than a 16-bit count can hold. If the length were narrowed before being compared with
    // max, 70000 would wrap to 4464 and the text would come out short.
    const std::string huge(70000, 'x');
    ASSERT_TRUE(AddItem(db, kNote, "Body", Value::Text(huge)));
    ASSERT_TRUE(AddItem(db, kNote, "Exact", Value::Text(std::string(65535, 'y'))));
    ASSERT_TRUE(AddItem(db, kNote, "Long list", Value::TextList(std::vector<std::string>(3000, "abcdefghij"))));
    uint32_t note = Open();
    struct Case {
        const char* item;
        uint16_t max;
        std::size_t expected;
    };
    // The whole list is 3000 entries of 10 characters with 2999 separators, 32999 bytes, which
    // fits below 65535. At max 255 the cut falls inside an entry: 23 entries with their separators
    // take 253 bytes and 2 more characters fill the rest. At max 0 the buffer has room for the NUL
    // alone.
    const Case cases[] = {
        {"Body", 255, 255}, {"Body", 65535, 65535},  {"Exact", 65535, 65535},
        {"Exact", 10, 10},  {"Long list", 255, 255}, {"Long list", 65535, 3000 * 11 - 1},
        {"Body", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " max " + std::to_string(c.max));
        std::string text = ItemText(note, c.item, c.max);  // checks the NUL lies at the count
        EXPECT_EQ(text.size(), c.expected);
    }
    NoteClose(note);
    EXPECT_AUDIT_CLEAN();
}

// max counts bytes; a character that would end past it is left out whole, and nothing that
// would fit after it (a separator, a shorter entry) is written instead.
TEST_F(NoteTest, TextIsCutBetweenCharactersWithinMax) {
    ASSERT_TRUE(AddItem(db, kNote, "City", Value::Text("Łódź 山田😀")));  // 2+2+1+2 +1 +3+3+4 bytes
    ASSERT_TRUE(AddItem(db, kNote, "Names", Value::TextList({"é", "b", "c"})));
    uint32_t note = Open();
    struct Case {
        const char* item;
        uint16_t max;
        const char* expected;
    };
    // Worked through for City: at max 3 the first letter takes 2 bytes and the next would end at
    // 4, so only "Ł" is written. At max 10 the text up to the space takes 8 bytes and the next
    // character would end at 11. In Names, max 1 can't hold "é", and the shorter "b" must not slip
    // in instead.
    const Case cases[] = {
        {"City", 0, ""},           {"City", 1, ""},
        {"City", 2, "Ł"},          {"City", 3, "Ł"},
        {"City", 5, "Łód"},        {"City", 7, "Łódź"},
        {"City", 10, "Łódź "},     {"City", 11, "Łódź 山"},
        {"City", 17, "Łódź 山田"}, {"City", 18, "Łódź 山田😀"},
        {"Names", 1, ""},          {"Names", 2, "é"},
        {"Names", 4, "é,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " max " + std::to_string(c.max));
        EXPECT_EQ(ItemText(note, c.item, c.max), c.expected);
    }
    NoteClose(note);
    EXPECT_AUDIT_CLEAN();
}

// Item names beyond ASCII match ignoring case, as ASCII ones do.
TEST_F(NoteTest, LookupMatchesLettersBeyondAsciiIgnoringCase) {
    ASSERT_TRUE(AddItem(db, kNote, "Größe", Value::Text("XL")));
    ASSERT_TRUE(AddItem(db, kNote, "Σύνολο", Value::Number(3)));
    uint32_t note = Open();
    // The capital ẞ takes 3 bytes in UTF-8 and the small ß only 2, so "GRÖẞE" has 8 bytes and
    // "Größe" 7, and still they match. A comparison must not reject names merely because their
    // byte lengths differ.
    for (const char* name : {"Größe", "GRÖßE", "größe", "GRÖẞE", "Σύνολο", "ΣΎΝΟΛΟ", "σύνολο"}) {
        EXPECT_EQ(ItemLookup(note, name, static_cast<uint16_t>(std::strlen(name)), nullptr, nullptr, nullptr, nullptr),
                  0)
            << name;
    }
    // Matching goes letter by letter: ß is not the same as "ss", ö is not o, and a different last
    // letter is a different name.
    for (const char* name : {"Grösse", "GROSSE", "Große", "Σύνολα"}) {
        EXPECT_EQ(ItemLookup(note, name, static_cast<uint16_t>(std::strlen(name)), nullptr, nullptr, nullptr, nullptr),
                  ERR_ITEM_NOT_FOUND)
            << name;
    }
    EXPECT_EQ(NoteClose(note), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, ConversionFailuresGiveEmptyText) {
    uint32_t note = Open();
    uint16_t type = 0;
    BlockId value{};
    uint32_t length = 0;
    ASSERT_EQ(ItemLookup(note, "Customer", 8, nullptr, &type, &value, &length), 0);
    // Holds text beforehand, so the empty result below proves that the failing conversion wrote a
    // NUL, not just that it returned 0.
    char buffer[256] = "stale";
    FailCall(ORDINAL_ItemValueToText, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(ItemValueToText(type, value, length, buffer, 255, ','), 0);
    EXPECT_STREQ(buffer, "");
    // A malformed layout (a list count running past the end) has no text.
    ASSERT_TRUE(AddRawItem(db, kNote, "Broken", {0x01, 0x05, 0xFF, 0x00}));
    // Closes and opens again so that the note looked at next is one opened after the item was
    // added. The test doesn't depend on whether an already open note shows later additions.
    NoteClose(note);
    note = Open();
    EXPECT_EQ(ItemText(note, "Broken"), "");
    // The value of a closed note is misuse.
    ASSERT_EQ(ItemLookup(note, "Customer", 8, nullptr, &type, &value, &length), 0);
    NoteClose(note);
    // The buffer is empty after the earlier failure, so it is filled again. Otherwise the next
    // check would pass without the call writing anything.
    std::strcpy(buffer, "stale");
    EXPECT_EQ(ItemValueToText(type, value, length, buffer, 255, ','), 0);
    EXPECT_STREQ(buffer, "");
    // Only the use of the closed note's value is a violation. The injected fault and the malformed
    // item give empty text too, but they are not the caller's misuse.
    EXPECT_EQ(Violations().size(), 1u) << AuditReport();
}

// A text list as value.h lays it out, with or without its type word in front.
std::vector<uint8_t> ListBytes(const std::vector<std::string>& entries, bool prefixed) {
    std::vector<uint8_t> bytes;
    // EncodeValue puts the 2-byte type word first. The form without it is the same bytes with
    // those 2 taken off, so both forms hold identical entries.
    EXPECT_TRUE(EncodeValue(Value::TextList(entries), bytes));
    if (!prefixed) {
        bytes.erase(bytes.begin(), bytes.begin() + 2);
    }
    return bytes;
}

TEST_F(NoteTest, TextListEntriesWithAndWithoutTheTypeWord) {
    const std::vector<std::string> entries{"alpha", "", "gamma"};
    for (bool prefixed : {false, true}) {
        SCOPED_TRACE(prefixed);
        std::vector<uint8_t> list = ListBytes(entries, prefixed);
        for (uint16_t i = 0; i < entries.size(); ++i) {
            char* text = nullptr;
            // Starts at 99 so that the empty second entry shows whether the length is really
            // written. The text is then read by that length and not up to a NUL.
            uint16_t length = 99;
            ASSERT_EQ(TextListEntry(list.data(), prefixed ? 1 : 0, i, &text, &length), 0);
            EXPECT_EQ(std::string(text, length), entries[i]);
        }
        char* text = nullptr;
        uint16_t length = 0;
        // Entries count from 0, so 3 is the first index past a list of three. The empty list
        // further down has no entry 0 for the same reason.
        EXPECT_EQ(TextListEntry(list.data(), prefixed ? 1 : 0, 3, &text, &length), ERR_LIST_ENTRY);
    }
    std::vector<uint8_t> empty = ListBytes({}, false);
    char* text = nullptr;
    uint16_t length = 0;
    EXPECT_EQ(TextListEntry(empty.data(), 0, 0, &text, &length), ERR_LIST_ENTRY);
    EXPECT_EQ(TextListEntry(nullptr, 0, 0, &text, &length), ERR_BAD_ARGUMENT);
    std::vector<uint8_t> list = ListBytes(entries, false);
    // An arbitrary status, to show that an injected status comes back to the caller unchanged.
    FailCall(ORDINAL_TextListEntry, 1, 0xC123);
    EXPECT_EQ(TextListEntry(list.data(), 0, 0, &text, &length), 0xC123);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(NoteTest, HostApiReadsBackWhatItStored) {
    EXPECT_TRUE(DatabaseExists(db));
    EXPECT_EQ(DatabaseTitle(db), "orders");
    EXPECT_EQ(NoteCount(db), 1u);
    EXPECT_TRUE(HasNote(db, kNote));
    EXPECT_FALSE(AddNote(db, kNote));        // taken
    EXPECT_FALSE(AddNote(db, 0));            // never a note
    EXPECT_FALSE(AddNote(db, 0x80000005u));  // a category id
    EXPECT_FALSE(AddItem(db, kNote, "", Value::Text("x")));
    EXPECT_FALSE(AddItem(db, 0x1, "A", Value::Text("x")));
    EXPECT_FALSE(AddRawItem(db, kNote, "A", {1}));                // less than a type word
    // The name differs from the stored "Amount" only in case, so the value is replaced. The read
    // below uses a third spelling and must find the 7 and not 1234.5.
    EXPECT_TRUE(AddItem(db, kNote, "AMOUNT", Value::Number(7)));  // replaces, keeps one item
    Value v;
    ASSERT_TRUE(GetItem(db, kNote, "amount", v));
    EXPECT_EQ(v.numbers, std::vector<double>{7});
    EXPECT_EQ(detail::OpenNoteByHandle(0), nullptr);
    ASSERT_TRUE(AddNote(db, 0x10));
    // IDs come in the order the notes were added, not sorted: 0x20FA stands before the smaller
    // 0x10.
    EXPECT_EQ(NoteIds(db), (std::vector<NoteId>{kNote, 0x10}));
    EXPECT_FALSE(LiveObjects().empty());
    ASSERT_TRUE(DeleteDatabase(db));
    EXPECT_FALSE(DeleteDatabase(db));
    EXPECT_TRUE(LiveObjects().empty());
}

TEST(StoredNoteTest, FindItemIgnoresCaseAndNeverMatchesEmpty) {
    detail::StoredNote note;
    note.items.push_back({"Subject", {0x00, 0x05}});
    // An item with an empty name is put in directly, so the lookup of "" below has something it
    // could match. It must still find nothing. The two bytes are a text type word with no text
    // after it.
    note.items.push_back({"", {0x00, 0x05}});
    EXPECT_EQ(note.FindItem("sUBJECT"), &note.items[0]);
    EXPECT_EQ(note.FindItem("Subjec"), nullptr);
    EXPECT_EQ(note.FindItem(""), nullptr);
}

// A short value is kept inside its item and a long one on the heap; a loaded note keeps its
// items in its database's arena. Each must keep its bytes exact through a replacement by a
// value of the other kind, an added item, a copy of the note, and the database's end.
TEST(StoredNoteTest, ValuesOfEveryLengthKeepTheirBytesThroughChanges) {
    // With the type word these take 2, 3, 23, 24, 25 and 302 bytes, so they lie on both sides of
    // the 24-byte limit and right at it. The order matters as well: the replacement below pairs
    // the first with the last.
    const std::string lengths[] = {"",
                                   "a",
                                   std::string(21, 's'),
                                   std::string(22, 'e'),
                                   std::string(23, 'x'),
                                   std::string(300, 'L')};  // 2 + 22 bytes is the most kept inline
    std::string json = R"({"notes": [{"id": 1, "items": {)";
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        json += (i == 0 ? "\"I" : ", \"I") + std::to_string(i) + "\": \"" + lengths[i] + "\"";
    }
    json += "}}]}";
    LoadedDescription loaded;
    DescriptionError error;
    ASSERT_TRUE(LoadDescription(json, loaded, &error)) << error.ToString();
    auto text = [&](std::size_t i) {
        Value v;
        EXPECT_TRUE(GetItem(loaded.database, 1, "I" + std::to_string(i), v)) << i;
        return v.texts.empty() ? std::string("<none>") : v.texts.front();
    };
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(text(i), lengths[i]) << "as loaded, item " << i;
    }
    // Every item replaced by the value of its mirror (short by long, long by short), then one
    // added.
    const std::size_t n = std::size(lengths);
    // Item 0 goes from "" to 300 characters, item 5 from 300 to "", and items 1 and 4 swap between
    // inside and outside storage too. The names are written with a small i, so this also relies on
    // names ignoring case: the values must replace those of I0 to I5.
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(AddItem(loaded.database, 1, "i" + std::to_string(i), Value::Text(lengths[n - 1 - i])));
    }
    ASSERT_TRUE(AddItem(loaded.database, 1, "Added", Value::Text(lengths[n - 1])));
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(text(i), lengths[n - 1 - i]) << "replaced, item " << i;
    }
    Value added;
    ASSERT_TRUE(GetItem(loaded.database, 1, "Added", added));
    EXPECT_EQ(added.texts, std::vector<std::string>{lengths[n - 1]});
    // The long value loaded last now holds "" in the room it had; a longer one than it had
    // moves to room of its own.
    ASSERT_TRUE(AddItem(loaded.database, 1, "I" + std::to_string(n - 1), Value::Text(std::string(600, 'M'))));
    EXPECT_EQ(text(n - 1), std::string(600, 'M'));

    detail::StoredNote original;
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeValue(Value::Text(lengths[i]), bytes));
        original.items.push_back({"I" + std::to_string(i), bytes});
    }
    // The copy has to be taken before the move, as original must not be relied on afterwards.
    // Comparing the two then shows that copying and moving keep the same bytes, and the size and
    // text checks tie both to the source strings.
    detail::StoredNote copy = original;
    detail::StoredNote moved = std::move(original);
    ASSERT_EQ(copy.items.size(), n);
    ASSERT_EQ(moved.items.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(copy.items[i].bytes == moved.items[i].bytes) << i;
        EXPECT_EQ(copy.items[i].bytes.size(), 2 + lengths[i].size()) << i;
        EXPECT_EQ(std::string(copy.items[i].bytes.begin() + 2, copy.items[i].bytes.end()), lengths[i]) << i;
    }
    UnloadDescription(loaded);
}

// A loaded note's names are shared with the notes before it that hold the same names at the
// same places; notes that hold other names, other orders, other cases or more items keep
// their own, and a copy of a note keeps its names after its database is gone.
TEST(StoredNoteTest, LoadedNamesStayRightAcrossOrdersAndOutliveTheirDatabaseInCopies) {
    // Against the first note, the second is equal, the third has another order, the fourth another
    // case and fewer names, the fifth one name more, and the sixth holds a known name at another
    // place. The last equals the first again, after all those that differ.
    const std::vector<std::vector<std::string>> notes = {
        {"Customer", "City", "Amount"},
        {"Customer", "City", "Amount"},
        {"City", "Customer", "Amount"},
        {"customer", "City"},
        {"Customer", "City", "Amount", "A much longer item name than most"},
        {"Amount"},
        {"Customer", "City", "Amount"},
    };
    std::string json = R"({"notes": [)";
    for (std::size_t n = 0; n < notes.size(); ++n) {
        json += (n == 0 ? "" : ", ") + std::string(R"({"id": )") + std::to_string(n + 1) + R"(, "items": {)";
        // Each value is its note's index and the item's place, such as "2.1", so a name that led
        // to the wrong item or note would show in the value. The IDs are the index plus one,
        // because 0 is not allowed as a note ID.
        for (std::size_t i = 0; i < notes[n].size(); ++i) {
            json +=
                (i == 0 ? "\"" : ", \"") + notes[n][i] + "\": \"" + std::to_string(n) + "." + std::to_string(i) + "\"";
        }
        json += "}}";
    }
    json += "]}";
    LoadedDescription loaded;
    DescriptionError error;
    ASSERT_TRUE(LoadDescription(json, loaded, &error)) << error.ToString();
    const detail::Database* db = detail::FindDatabase(loaded.database);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->notes.size(), notes.size());
    std::vector<detail::StoredNote> copies;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        const detail::StoredNote& note = db->notes[n];
        ASSERT_EQ(note.items.size(), notes[n].size()) << "note " << n;
        for (std::size_t i = 0; i < notes[n].size(); ++i) {
            // Compares the exact spelling, since lookups ignore case: if the fourth note had been
            // given the first one's "Customer" in place of its own "customer", GetItem would still
            // succeed.
            EXPECT_EQ(note.items[i].name.str(), notes[n][i]) << "note " << n << ", item " << i;
            Value v;
            ASSERT_TRUE(GetItem(loaded.database, static_cast<NoteId>(n + 1), notes[n][i], v));
            EXPECT_EQ(v.texts, std::vector<std::string>{std::to_string(n) + "." + std::to_string(i)});
        }
        copies.push_back(note);
    }
    // The second note holds the first's names at the same places: it shares their copies.
    for (std::size_t i = 0; i < notes[0].size(); ++i) {
        // Compares addresses, not letters: two separate copies of the same name would be equal as
        // text but fail here.
        EXPECT_EQ(std::string_view(db->notes[1].items[i].name).data(),
                  std::string_view(db->notes[0].items[i].name).data());
    }
    // The copies were taken while the database existed. From here on db dangles and only copies
    // may be read, so a copied name still pointing into the database's memory would show up below.
    UnloadDescription(loaded);
    for (std::size_t n = 0; n < notes.size(); ++n) {
        for (std::size_t i = 0; i < notes[n].size(); ++i) {
            EXPECT_EQ(copies[n].items[i].name.str(), notes[n][i]) << "copy of note " << n << ", item " << i;
        }
        EXPECT_NE(copies[n].FindItem(notes[n].back()), nullptr);
    }
}

}  // namespace

namespace {

// A document always has its times: one that is left out comes from the clock, so a column
// showing @Created or @Modified never meets an invalid time.
TEST_F(NoteTest, TimesLeftOutComeFromTheClock) {
    SetClock(At("2026-12-22 08:15"));
    ASSERT_TRUE(AddNote(db, 0x30));
    ASSERT_TRUE(AddNote(db, 0x34, At("2004-06-01 09:00")));
    uint32_t note = 0;
    // Note 0x34 was added with a created time only. Its modified time is expected to be that
    // created time, not the clock's: 2004 in both columns, although the clock stands at 2026.
    struct Case {
        NoteId id;
        const char* created;
        const char* modified;
    } cases[] = {{0x30, "2026-12-22 08:15", "2026-12-22 08:15"}, {0x34, "2004-06-01 09:00", "2004-06-01 09:00"}};
    for (const Case& c : cases) {
        ASSERT_EQ(NoteOpen(db, c.id, 0, &note), 0);
        const detail::StoredNote* stored = detail::OpenNoteByHandle(note);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(CompareTimeDate(stored->created, At(c.created)), 0) << c.id;
        EXPECT_EQ(CompareTimeDate(stored->modified, At(c.modified)), 0) << c.id;
        ASSERT_EQ(NoteClose(note), 0);
    }
    UseSystemClock();
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
