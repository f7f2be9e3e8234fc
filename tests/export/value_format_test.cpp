// Formula results as cell text: every result type, the separators of number and time lists,
// conversions that fail (also far into a long list), and results too short for their type.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "export/column_table.h"
#include "export/output_stream.h"
#include "export/text_buffer.h"
#include "export/value_format.h"
#include "export_fixture.h"
#include "misbehaving_core.h"
#include "notescore/status.h"

using namespace exporttest;
using notescore::Value;

namespace {

class ValueFormatTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        // No page is open here, and none failed: text that outgrows the buffer goes nowhere.
        ASSERT_TRUE(OpenOutputStream(PagePath().c_str()));
        CloseOutputStream();
    }

    ColumnRecord Column(NumberFormat number = kGeneral, TimeFormat time = kDefaultTime) {
        ColumnRecord record{};
        record.numberFormat = number;
        record.timeFormat = time;
        return record;
    }

    // Formats result bytes from a locked block, as the row writer hands them over.
    Status Format(const std::vector<uint8_t>& bytes, const ColumnRecord& column, std::string& text) {
        uint32_t block = notescore::HostAllocBlock(bytes.data(), bytes.size(), "result");
        const auto* locked = static_cast<const uint8_t*>(OSLockHandle(block));
        CellText cell{nullptr, 0};
        Status status = FormatResultValue(locked, static_cast<uint32_t>(bytes.size()), &column, &cell);
        if (status == 0) {
            EXPECT_NE(cell.text, nullptr);
            text.assign(cell.text, cell.length);
        }
        OSUnlockHandle(block);
        notescore::HostFreeBlock(block);
        return status;
    }

    std::string Text(const Value& value, const ColumnRecord& column) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(notescore::EncodeValue(value, bytes));
        std::string text;
        EXPECT_EQ(Format(bytes, column, text), 0);
        return text;
    }
};

TEST_F(ValueFormatTest, EachResultTypeBecomesItsText) {
    TimeDate t1 = At("2004-06-01 13:45");
    TimeDate t2 = At("2004-06-02 08:00");
    TimeDate t3 = At("2004-06-03 17:30");
    // A core whose texts fill the room asked for, or that says a text is longer than the room.
    struct Padding {
        uint16_t ordinal = 0;  // 0: the core as it is
        unsigned nth = 0;
        uint16_t count = 0;
        uint16_t reported = 0;
    };
    const std::string number40 = "1.5" + std::string(37, '#');
    const std::string time80 = "06/01/2004 13:45:00" + std::string(61, '#');
    struct Case {
        const char* name;
        Value value;
        ColumnRecord column;
        std::string text;
        Padding padding = {};
    } cases[] = {
        {"text", Value::Text("Acme & Sons"), Column(), "Acme & Sons"},
        {"empty text", Value::Text(""), Column(), ""},
        {"text list", Value::TextList({"red", "", "blue"}), Column(), "red,,blue"},
        {"text list of one", Value::TextList({"only"}), Column(), "only"},
        {"empty text list", Value::TextList({}), Column(), ""},
        {"number, column format", Value::Number(1234.5), Column(kTwoDecimals), "1234.50"},
        {"number, override", Value::Number(1234567.8), Column(NumberFormat{{0, 1, 1, 0}}), "1,234,568"},
        // Texts past 20 characters, up to the longest this core writes.
        {"number of 22 characters, general (15 significant digits)", Value::Number(-1.2345678901234567E+300), Column(),
         "-1.23456789012346E+300"},
        {"number of 22 characters, two decimals and separators", Value::Number(123456789012345.67),
         Column(NumberFormat{{2, 1, 1, 0}}), "123,456,789,012,345.67"},
        {"number of 38 characters", Value::Number(-1234567890123.45), Column(NumberFormat{{15, 1, 7, 0}}),
         "(123,456,789,012,345.000000000000000%)"},
        // 40 characters are asked for and kept, whatever length the core reports.
        {"number of 40 characters", Value::Number(1.5), Column(), number40, {ORDINAL_NumberToText, 1, 40}},
        {"number whose text would pass 40 characters",
         Value::Number(1.5),
         Column(),
         number40,
         {ORDINAL_NumberToText, 1, 41}},
        {"number said to be 41 characters", Value::Number(1.5), Column(), number40, {ORDINAL_NumberToText, 1, 40, 41}},
        {"number said to be 65,535 characters",
         Value::Number(1.5),
         Column(),
         number40,
         {ORDINAL_NumberToText, 1, 40, 65535}},
        {"second number of a list said to be 41 characters",
         Value::Numbers({2, 1.5}),
         Column(),
         "2," + number40,
         {ORDINAL_NumberToText, 2, 40, 41}},
        {"number list", Value::Numbers({1, 2, 3}), Column(), "1,2,3"},
        {"number range only", Value::Numbers({}, {{1, 2}}), Column(kTwoDecimals), "1.00-2.00"},
        {"numbers and ranges", Value::Numbers({1.5, 2}, {{3, 4}, {5, 6}}), Column(), "1.5,2; 3-4,5-6"},
        {"empty number list", Value::Numbers({}), Column(), ""},
        {"time, column format", Value::Time(t1), Column(kGeneral, kIsoDateOnly), "2004-06-01"},
        {"time, default format", Value::Time(t1), Column(), "06/01/2004 13:45:00"},
        // 80 characters are asked for and kept, whatever length the core reports.
        {"time of 80 characters", Value::Time(t1), Column(), time80, {ORDINAL_TimeToText, 1, 80}},
        {"time whose text would pass 80 characters", Value::Time(t1), Column(), time80, {ORDINAL_TimeToText, 1, 81}},
        {"time said to be 81 characters", Value::Time(t1), Column(), time80, {ORDINAL_TimeToText, 1, 80, 81}},
        {"time said to be 65,535 characters", Value::Time(t1), Column(), time80, {ORDINAL_TimeToText, 1, 80, 65535}},
        {"upper bound of a time range said to be 81 characters",
         Value::Times({}, {{t1, t1}}),
         Column(),
         " ; 06/01/2004 13:45:00-" + time80,
         {ORDINAL_TimeToText, 2, 80, 81}},
        {"time list", Value::Times({t1, t2}), Column(kGeneral, kIsoDateOnly), "2004-06-01,2004-06-02"},
        // The separator depends on the ranges alone; a range's upper bound has the default
        // format.
        {"time range only", Value::Times({}, {{t2, t3}}), Column(kGeneral, kIsoDateOnly),
         " ; 2004-06-02-06/03/2004 17:30:00"},
        {"times and ranges", Value::Times({t1}, {{t2, t3}, {t1, t3}}), Column(kGeneral, kIsoDateOnly),
         "2004-06-01 ; 2004-06-02-06/03/2004 17:30:00,2004-06-01-06/03/2004 17:30:00"},
        {"empty time list", Value::Times({}), Column(), ""},
        {"unknown type", Value::Raw(0x1234, {1, 2, 3}), Column(), "TYPE_INVALID_OR_UNKNOWN"},
        {"type without a value", Value::Raw(0x0000, {}), Column(), "TYPE_INVALID_OR_UNKNOWN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of an earlier cell must not show.
        std::memset(TextBuffer, 'z', 1000);
        misbehave::Reset();
        if (c.padding.ordinal != 0) {
            misbehave::PadText(c.padding.ordinal, c.padding.nth, c.padding.count, c.padding.reported);
        }
        EXPECT_EQ(Text(c.value, c.column), c.text);
    }
    misbehave::Reset();
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ValueFormatTest, ATextResultEndsAtItsFirstNulOrItsEnd) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{0x00, 0x05, 'a', 'b', 0, 'c'}, "ab"},
        {{0x00, 0x05, 'a', 'b', 'c'}, "abc"},
        {{0x00, 0x05}, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(Format(c.bytes, Column(), text), 0);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_AUDIT_CLEAN();
}

// The first failing conversion ends the formatting with its status; a failing text list
// entry's status loses its two top bits.
TEST_F(ValueFormatTest, AFailingConversionReturnsItsStatus) {
    TimeDate t = At("2004-06-01");
    struct Case {
        const char* name;
        Value value;
        uint16_t ordinal;
        unsigned nth;
        Status injected, expected;
    } cases[] = {
        {"number", Value::Number(1), ORDINAL_NumberToText, 1, notescore::ERR_NUMBER_FORMAT,
         notescore::ERR_NUMBER_FORMAT},
        {"second number of a list", Value::Numbers({1, 2, 3}), ORDINAL_NumberToText, 2, 0x0123, 0x0123},
        {"upper bound of a number range", Value::Numbers({}, {{1, 2}}), ORDINAL_NumberToText, 2, 0x0124, 0x0124},
        {"time", Value::Time(t), ORDINAL_TimeToText, 1, notescore::ERR_TIME_FORMAT, notescore::ERR_TIME_FORMAT},
        {"upper bound of a time range", Value::Times({t}, {{t, t}}), ORDINAL_TimeToText, 3, 0x0125, 0x0125},
        {"text list entry", Value::TextList({"a", "b"}), ORDINAL_TextListEntry, 2, 0xC307, 0x0307},
        // A status with nothing in its low 14 bits is still a failure, returned as it is.
        {"entry status 0x4000", Value::TextList({"a", "b"}), ORDINAL_TextListEntry, 2, 0x4000, 0x4000},
        {"entry status 0x8000", Value::TextList({"a", "b"}), ORDINAL_TextListEntry, 1, 0x8000, 0x8000},
        {"entry status 0xC000", Value::TextList({"a"}), ORDINAL_TextListEntry, 1, 0xC000, 0xC000},
        // Far past what the text buffer holds, every conversion is still made and checked.
        {"entry 35,000 of 40,000", Value::TextList(std::vector<std::string>(40000, "entry")), ORDINAL_TextListEntry,
         35000, 0x0307, 0x0307},
        {"number 35,000 of 40,000", Value::Numbers(std::vector<double>(40000, 123456.789)), ORDINAL_NumberToText, 35000,
         0x0123, 0x0123},
        {"last upper bound of 20,000 number ranges",
         Value::Numbers({1}, std::vector<std::pair<double, double>>(20000, {1.25, 2.5})), ORDINAL_NumberToText, 40001,
         0x0124, 0x0124},
        {"last upper bound of 5,000 time ranges",
         Value::Times({}, std::vector<std::pair<TimeDate, TimeDate>>(5000, {t, t})), ORDINAL_TimeToText, 10000, 0x0125,
         0x0125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notescore::ClearFaults();
        notescore::FailCall(c.ordinal, c.nth, c.injected);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(notescore::EncodeValue(c.value, bytes));
        std::string text;
        EXPECT_EQ(Format(bytes, Column(), text), c.expected);
    }
    // A bad format in the column is the core's own failure.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(notescore::EncodeValue(Value::Number(1), bytes));
    std::string text;
    notescore::ClearFaults();
    EXPECT_EQ(Format(bytes, Column(NumberFormat{{0, 9, 0, 0}}), text), notescore::ERR_NUMBER_FORMAT);
    EXPECT_AUDIT_CLEAN();
}

// Bytes placed so that the page after them cannot be read: any read past the end faults.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapped = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(mapped, MAP_FAILED);
        base_ = static_cast<uint8_t*>(mapped);
        EXPECT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
        at_ = base_ + page_ - bytes.size();
        if (!bytes.empty()) std::memcpy(at_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { munmap(base_, 2 * page_); }
    const uint8_t* Data() const { return at_; }

private:
    std::size_t page_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* at_ = nullptr;
};

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> head, std::size_t zeros = 0) {
    std::vector<uint8_t> bytes(head);
    bytes.resize(bytes.size() + zeros, 0);
    return bytes;
}

// A result is read only within its length: one too short for what its type word announces
// is refused with 13193 before anything is converted, and one of exactly the length its type
// needs is formatted as ever. Each result ends right before a page that cannot be read.
TEST_F(ValueFormatTest, AResultIsReadOnlyWithinItsLength) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Status status;
        std::string text;
    } cases[] = {
        {"nothing at all", {}, MSG_MALFORMED_RESULT, ""},
        {"half a type word", {0x00}, MSG_MALFORMED_RESULT, ""},
        {"number without its value", Bytes({0x00, 0x03}), MSG_MALFORMED_RESULT, ""},
        {"number of 7 bytes", Bytes({0x00, 0x03}, 7), MSG_MALFORMED_RESULT, ""},
        {"number of 8 bytes", Bytes({0x00, 0x03}, 8), 0, "0"},
        {"time of 7 bytes", Bytes({0x00, 0x04}, 7), MSG_MALFORMED_RESULT, ""},
        {"text list without its count", Bytes({0x01, 0x05}), MSG_MALFORMED_RESULT, ""},
        {"text list with half its count", Bytes({0x01, 0x05, 0x00}), MSG_MALFORMED_RESULT, ""},
        {"empty text list", Bytes({0x01, 0x05, 0x00, 0x00}), 0, ""},
        {"number list without its counts", Bytes({0x01, 0x03, 0x01, 0x00}), MSG_MALFORMED_RESULT, ""},
        {"number list of 3 in 12 bytes", Bytes({0x01, 0x03, 0x03, 0x00, 0x00, 0x00}, 8), MSG_MALFORMED_RESULT, ""},
        {"number list of 3 in 29 bytes", Bytes({0x01, 0x03, 0x03, 0x00, 0x00, 0x00}, 23), MSG_MALFORMED_RESULT, ""},
        {"number list of 3", Bytes({0x01, 0x03, 0x03, 0x00, 0x00, 0x00}, 24), 0, "0,0,0"},
        {"number range missing its upper bound", Bytes({0x01, 0x03, 0x00, 0x00, 0x01, 0x00}, 8), MSG_MALFORMED_RESULT,
         ""},
        {"number range", Bytes({0x01, 0x03, 0x00, 0x00, 0x01, 0x00}, 16), 0, "0-0"},
        {"counts announcing 65,535 of each", Bytes({0x01, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}, 64), MSG_MALFORMED_RESULT, ""},
        {"time list without its counts", Bytes({0x01, 0x04, 0x00}), MSG_MALFORMED_RESULT, ""},
        {"time list of 1 and a range in 31 bytes", Bytes({0x01, 0x04, 0x01, 0x00, 0x01, 0x00}, 23),
         MSG_MALFORMED_RESULT, ""},
        {"empty time list", Bytes({0x01, 0x04, 0x00, 0x00, 0x00, 0x00}), 0, ""},
        {"unknown type", Bytes({0x34, 0x12}), 0, "TYPE_INVALID_OR_UNKNOWN"},
    };
    ColumnRecord column = Column();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notescore::ResetCore();
        GuardedBytes guarded(c.bytes);
        CellText cell{nullptr, 0};
        EXPECT_EQ(FormatResultValue(guarded.Data(), static_cast<uint32_t>(c.bytes.size()), &column, &cell), c.status);
        if (c.status == 0) {
            EXPECT_EQ(std::string(cell.text, cell.length), c.text);
        } else {
            EXPECT_EQ(notescore::CallCount(ORDINAL_NumberToText) + notescore::CallCount(ORDINAL_TimeToText) +
                          notescore::CallCount(ORDINAL_TextListEntry),
                      0u);
        }
    }
}

// Beyond its count a text list's layout is the core's: the library reaches the entries only
// through 2111 TextListEntry and takes what it hands back. A list whose entry lengths run past
// its block is the core's to refuse, and the export stops with that status; nothing is read
// past the result, and an entry the core hands back from its own storage is written as any
// other.
TEST_F(ValueFormatTest, TextListEntriesAreTheCoresToReach) {
    const Status malformed = notescore::ERR_BAD_VALUE & 0x3FFF;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Status status;
        std::string text;
    } cases[] = {
        {"a count of 3 with 2 entry lengths", Bytes({0x01, 0x05, 0x03, 0x00}, 4), malformed, ""},
        {"a count of 31 in 37 bytes", Bytes({0x01, 0x05, 0x1F, 0x00, 0x03, 0x00}, 31), malformed, ""},
        {"an entry of 5 bytes with 2 left", Bytes({0x01, 0x05, 0x01, 0x00, 0x05, 0x00, 'a', 'b'}), malformed, ""},
        {"the second entry past the end", Bytes({0x01, 0x05, 0x02, 0x00, 0x01, 0x00, 0x09, 0x00, 'a', 'b'}), malformed,
         ""},
        {"entries that end at the end", Bytes({0x01, 0x05, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 'a', 'b'}), 0, "a,b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(Format(c.bytes, Column(), text), c.status);
        if (c.status == 0) {
            EXPECT_EQ(text, c.text);
        }
    }
    // Another core may hand back each entry from storage of its own.
    misbehave::CopyListEntries();
    EXPECT_EQ(Text(Value::TextList({"red", "", "a<b"}), Column()), "red,,a<b");
    misbehave::Reset();
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
