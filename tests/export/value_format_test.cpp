// Formula results as cell text: every result type, the separators of number and time lists,
// conversions that fail, and lists longer than the text buffer.
#include <cstring>

#include "export/column_table.h"
#include "export/text_buffer.h"
#include "export/value_format.h"
#include "export_fixture.h"
#include "notescore/status.h"

using namespace exporttest;
using notescore::Value;

namespace {


class ValueFormatTest : public ExportTest {
protected:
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
    struct Case {
        const char* name;
        Value value;
        ColumnRecord column;
        std::string text;
    } cases[] = {
        {"text", Value::Text("Acme & Sons"), Column(), "Acme & Sons"},
        {"empty text", Value::Text(""), Column(), ""},
        {"text list", Value::TextList({"red", "", "blue"}), Column(), "red,,blue"},
        {"text list of one", Value::TextList({"only"}), Column(), "only"},
        {"empty text list", Value::TextList({}), Column(), ""},
        {"number, column format", Value::Number(1234.5), Column(kTwoDecimals), "1234.50"},
        {"number, override", Value::Number(1234567.8), Column(NumberFormat{{0, 1, 1, 0}}), "1,234,568"},
        {"number list", Value::Numbers({1, 2, 3}), Column(), "1,2,3"},
        {"number range only", Value::Numbers({}, {{1, 2}}), Column(kTwoDecimals), "1.00-2.00"},
        {"numbers and ranges", Value::Numbers({1.5, 2}, {{3, 4}, {5, 6}}), Column(), "1.5,2; 3-4,5-6"},
        {"empty number list", Value::Numbers({}), Column(), ""},
        {"time, column format", Value::Time(t1), Column(kGeneral, kIsoDateOnly), "2004-06-01"},
        {"time, default format", Value::Time(t1), Column(), "06/01/2004 13:45:00"},
        {"time list", Value::Times({t1, t2}), Column(kGeneral, kIsoDateOnly), "2004-06-01,2004-06-02"},
        // The separator depends on the ranges alone; a range's upper bound has the default format.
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
        EXPECT_EQ(Text(c.value, c.column), c.text);
    }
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
        {"number", Value::Number(1), ORDINAL_NumberToText, 1, notescore::ERR_NUMBER_FORMAT, notescore::ERR_NUMBER_FORMAT},
        {"second number of a list", Value::Numbers({1, 2, 3}), ORDINAL_NumberToText, 2, 0x0123, 0x0123},
        {"upper bound of a number range", Value::Numbers({}, {{1, 2}}), ORDINAL_NumberToText, 2, 0x0124, 0x0124},
        {"time", Value::Time(t), ORDINAL_TimeToText, 1, notescore::ERR_TIME_FORMAT, notescore::ERR_TIME_FORMAT},
        {"upper bound of a time range", Value::Times({t}, {{t, t}}), ORDINAL_TimeToText, 3, 0x0125, 0x0125},
        {"text list entry", Value::TextList({"a", "b"}), ORDINAL_TextListEntry, 2, 0xC307, 0x0307},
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

// Lists that grow past the buffer stop at its end: the text is the first 65,536 characters.
TEST_F(ValueFormatTest, ListsLongerThanTheBufferStopAtItsEnd) {
    std::vector<std::string> entries(5000, std::string(19, 'e'));
    std::vector<double> numbers(65535, 123456.789);
    std::vector<std::pair<double, double>> numberRanges(30000, {1.25, 2.5});
    TimeDate t = At("2004-06-01 13:45");
    std::vector<TimeDate> times(5000, t);
    std::vector<std::pair<TimeDate, TimeDate>> timeRanges(5000, {t, t});
    std::string joinedEntries, joinedNumbers, joinedRanges, joinedTimes, joinedTimeRanges;
    for (std::size_t i = 0; i < entries.size(); ++i) joinedEntries += (i ? "," : "") + entries[i];
    for (std::size_t i = 0; i < 10000; ++i) joinedNumbers += (i ? "," : "") + std::string("123456.789");
    for (std::size_t i = 0; i < 10000; ++i) joinedRanges += (i ? "," : "") + std::string("1.25-2.5");
    for (std::size_t i = 0; i < times.size(); ++i) joinedTimes += (i ? "," : "") + std::string("06/01/2004 13:45:00");
    joinedTimeRanges = " ; ";
    for (std::size_t i = 0; i < 5000; ++i)
        joinedTimeRanges += (i ? "," : "") + std::string("06/01/2004 13:45:00-06/01/2004 13:45:00");
    struct Case {
        const char* name;
        Value value;
        std::string untruncated;
    } cases[] = {
        {"text list", Value::TextList(entries), joinedEntries},
        {"number list", Value::Numbers(numbers), joinedNumbers},
        {"number ranges", Value::Numbers({}, numberRanges), joinedRanges},
        {"time list", Value::Times(times), joinedTimes},
        {"time ranges", Value::Times({}, timeRanges), joinedTimeRanges},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.untruncated.size(), TEXT_BUFFER_CAPACITY);
        std::string text = Text(c.value, Column());
        EXPECT_EQ(text.size(), TEXT_BUFFER_CAPACITY);
        EXPECT_EQ(text, c.untruncated.substr(0, TEXT_BUFFER_CAPACITY));
        EXPECT_EQ(TextBuffer[TEXT_BUFFER_CAPACITY], '\0');
    }
    // A join that ends exactly at the buffer's end has no separator to drop.
    std::string exact = Text(Value::TextList({std::string(TEXT_BUFFER_CAPACITY - 2, 'a'), "b", "c"}), Column());
    EXPECT_EQ(exact, std::string(TEXT_BUFFER_CAPACITY - 2, 'a') + ",b");
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
