// Operations 205 NumberToText and 224 TimeToText as the filter calls them: text without NUL
// into a bounded buffer, the fallback when the room is short, argument checks and injected
// failures.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/faults.h"
#include "notescore/status.h"
#include "notescore/timedate.h"

namespace notescore {
namespace {

// Calls NumberToText and TimeToText with a caller-owned buffer and checks the status, the returned
// length and which bytes changed. The fixture fills its buffer with this character, makes the call
// through Number or Time, and has Collect judge the outcome. A test that reuses the buffer must
// refill it first, since leftover text would look like an overrun or a write by a failed call.
// After each test the audit must find that the library left nothing behind.
constexpr char FILL = '#';

class TextOps : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCore();
        std::memset(buffer, FILL, sizeof buffer);
    }
    // gtest runs this even when an assertion has ended the test body early, so anything left over
    // is reported in that case too.
    void TearDown() override { EXPECT_TRUE(LibraryLeftNothing()) << AuditReport(); }

    // Runs NumberToText (205) and checks that nothing past the returned length was written.
    Status Number(NumberFormat format, double value, uint16_t max, std::string& text) {
        // The starting length is larger than any room used here, so a successful call that forgets
        // to set it fails the length check in Collect.
        uint16_t length = 0xBEEF;
        const Status status = NumberToText(nullptr, &format, &value, buffer, max, &length);
        return Collect(status, max, length, text);
    }
    // The format is passed as a pointer because null is a valid choice: it selects the default
    // format.
    Status Time(const TimeFormat* format, TimeDate value, uint16_t max, std::string& text) {
        uint16_t length = 0xBEEF;
        const Status status = TimeToText(nullptr, format, &value, buffer, max, &length);
        return Collect(status, max, length, text);
    }

    // The largest room used is 80, so the byte just after a text that fills its room still lies
    // inside this buffer.
    char buffer[128];

private:
    // A failed call must leave the first byte as filled. On success the text is taken by length,
    // since no NUL ends it, and the byte after it must still be the fill character.
    Status Collect(Status status, uint16_t max, uint16_t length, std::string& text) {
        if (status != 0) {
            EXPECT_EQ(buffer[0], FILL) << "a failed call wrote text";
            return status;
        }
        EXPECT_LE(length, max);
        EXPECT_EQ(buffer[length], FILL) << "byte after the text was written (a NUL?)";
        text.assign(buffer, length);
        return status;
    }
};

TimeDate June1st1345() {
    TimeDate time{};
    EXPECT_TRUE(ParseIsoTime("2004-06-01 13:45:00", time));
    return time;
}

TEST_F(TextOps, NumberTextFitsOrFallsBackToScientificThenIsCut) {
    // The room decides the form. 1,234,567.25 needs 12 characters; with 11 it becomes 1.23E+06,
    // and with 5 that is cut to 1.23E. The cut does not round: 1.23456789E+08 in a room of 8 gives
    // 1.234567, not 1.234568. A room of 0 succeeds with an empty text.
    struct Case {
        NumberFormat format;
        double value;
        uint16_t max;
        const char* text;
    } cases[] = {
        {{{0, 1, 1, 0}}, 1234567.8, 40, "1,234,568"},
        {{{2, 1, 1, 0}}, 1234567.25, 12, "1,234,567.25"},  // exactly the room
        {{{2, 1, 1, 0}}, 1234567.25, 11, "1.23E+06"},      // one short: scientific
        {{{2, 3, 3, 0}}, -1234567.25, 12, "($1.23E+06)"},  // keeping sign and attributes
        {{{2, 1, 1, 0}}, 1234567.25, 5, "1.23E"},          // even that too long: cut
        {{{0, 0, 0, 0}}, 123456789, 8, "1.234567"},        // general likewise
        {{{2, 1, 0, 0}}, 1.5, 0, ""},
        {{{2, 1, 0, 0}}, 1e300, 40, "1.00E+300"},
        {{{15, 3, 3, 0}}, -999999999999999.4, 40, "($999,999,999,999,999.400000000000000)"},
    };
    for (const Case& c : cases) {
        std::memset(buffer, FILL, sizeof buffer);
        std::string text;
        ASSERT_EQ(Number(c.format, c.value, c.max, text), 0) << c.text;
        EXPECT_EQ(text, c.text) << "max " << c.max;
    }
}

TEST_F(TextOps, NumberStatusesForBadValuesFormatsAndArguments) {
    std::string text;
    EXPECT_EQ(Number({{2, 1, 0, 0}}, std::numeric_limits<double>::quiet_NaN(), 40, text), ERR_NUMBER_INVALID);
    EXPECT_EQ(Number({{2, 1, 0, 0}}, -std::numeric_limits<double>::infinity(), 40, text), ERR_NUMBER_INVALID);
    EXPECT_EQ(Number({{2, 9, 0, 0}}, 1.0, 40, text), ERR_NUMBER_FORMAT);

    const NumberFormat format{{2, 1, 0, 0}};
    const double value = 1.5;
    uint16_t length = 0;
    // One required pointer is null in each call and the rest are valid. The first argument is null
    // throughout, also in calls that succeed, so it is not the cause.
    EXPECT_EQ(NumberToText(nullptr, nullptr, &value, buffer, 40, &length), ERR_BAD_ARGUMENT);
    EXPECT_EQ(NumberToText(nullptr, &format, nullptr, buffer, 40, &length), ERR_BAD_ARGUMENT);
    EXPECT_EQ(NumberToText(nullptr, &format, &value, nullptr, 40, &length), ERR_BAD_ARGUMENT);
    EXPECT_EQ(NumberToText(nullptr, &format, &value, buffer, 40, nullptr), ERR_BAD_ARGUMENT);
    EXPECT_EQ(buffer[0], FILL);
}

TEST_F(TextOps, TimeTextDefaultFormatClampingAndNoNul) {
    std::string text;
    ASSERT_EQ(Time(nullptr, June1st1345(), 80, text), 0);
    EXPECT_EQ(text, "06/01/2004 13:45:00");

    const TimeFormat iso{{TIME_DATE_ISO, TIME_CLOCK_HM_12, TIME_ZONE_UTC, TIME_SHOW_DATE_TIME}};
    std::memset(buffer, FILL, sizeof buffer);
    ASSERT_EQ(Time(&iso, June1st1345(), 80, text), 0);
    EXPECT_EQ(text, "2004-06-01 01:45 PM UTC");

    std::memset(buffer, FILL, sizeof buffer);
    // Time text has no shorter form to fall back on: the 19 characters are cut at 10, and the
    // status is still 0.
    ASSERT_EQ(Time(nullptr, June1st1345(), 10, text), 0);
    EXPECT_EQ(text, "06/01/2004");

    std::memset(buffer, FILL, sizeof buffer);
    ASSERT_EQ(Time(nullptr, June1st1345(), 0, text), 0);
    EXPECT_EQ(text, "");
}

TEST_F(TextOps, TimeStatusesForBadValuesFormatsAndArguments) {
    std::string text;
    EXPECT_EQ(Time(nullptr, TimeDate{{TIMEDATE_NO_TIME, TIMEDATE_NO_DATE}}, 80, text), ERR_TIME_INVALID);
    EXPECT_EQ(Time(nullptr, TimeDate{{TIMEDATE_HUNDREDTHS_PER_DAY, 2453158}}, 80, text), ERR_TIME_INVALID);
    // Only the last byte, which selects the parts to show, is unknown here, and that alone is
    // refused.
    const TimeFormat unknown{{0, 0, 0, 3}};
    EXPECT_EQ(Time(&unknown, June1st1345(), 80, text), ERR_TIME_FORMAT);

    const TimeDate value = June1st1345();
    uint16_t length = 0;
    // The null format is valid here, so the refusal comes from the null value.
    EXPECT_EQ(TimeToText(nullptr, nullptr, nullptr, buffer, 80, &length), ERR_BAD_ARGUMENT);
    EXPECT_EQ(TimeToText(nullptr, nullptr, &value, nullptr, 80, &length), ERR_BAD_ARGUMENT);
    EXPECT_EQ(TimeToText(nullptr, nullptr, &value, buffer, 80, nullptr), ERR_BAD_ARGUMENT);
    EXPECT_EQ(buffer[0], FILL);
}

TEST_F(TextOps, InjectedFailuresReturnTheirStatusAndWriteNothing) {
    const NumberFormat format{{2, 1, 0, 0}};
    const double number = 1.5;
    const TimeDate time = June1st1345();
    uint16_t length = 0xBEEF;

    // The fault is set for the second call only: the first succeeds, the second returns the
    // injected status without touching buffer or length, and the third works again. The failed
    // call is counted, which makes 3.
    FailCall(ORDINAL_NumberToText, 2, ERR_INJECTED_FAULT);
    EXPECT_EQ(NumberToText(nullptr, &format, &number, buffer, 40, &length), 0);
    std::memset(buffer, FILL, sizeof buffer);
    length = 0xBEEF;
    EXPECT_EQ(NumberToText(nullptr, &format, &number, buffer, 40, &length), ERR_INJECTED_FAULT);
    EXPECT_EQ(buffer[0], FILL);
    EXPECT_EQ(length, 0xBEEF);
    EXPECT_EQ(NumberToText(nullptr, &format, &number, buffer, 40, &length), 0);
    EXPECT_EQ(CallCount(ORDINAL_NumberToText), 3u);

    // Here the very first call fails, and the injected status comes back unchanged. With the
    // successful retry the count is 2.
    FailCall(ORDINAL_TimeToText, 1, ERR_NO_MEMORY);
    std::memset(buffer, FILL, sizeof buffer);
    length = 0xBEEF;
    EXPECT_EQ(TimeToText(nullptr, nullptr, &time, buffer, 80, &length), ERR_NO_MEMORY);
    EXPECT_EQ(buffer[0], FILL);
    EXPECT_EQ(length, 0xBEEF);
    EXPECT_EQ(TimeToText(nullptr, nullptr, &time, buffer, 80, &length), 0);
    EXPECT_EQ(CallCount(ORDINAL_TimeToText), 2u);
}

}  // namespace
}  // namespace notescore
