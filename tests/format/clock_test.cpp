// The core's clock: a time set by a test, the system clock in UTC otherwise, and ResetCore.
#include <gtest/gtest.h>

#include <chrono>

#include "notescore/audit.h"
#include "notescore/timedate.h"

namespace notescore {
namespace {

// Checks that CurrentTime follows the UTC system clock until SetClock fixes it, and that
// UseSystemClock or ResetCore lets it run again. The clock is state shared by all tests, so the
// fixture resets the core before and after each one, then audits what the library left.
class Clock : public ::testing::Test {
protected:
    void SetUp() override { ResetCore(); }
    void TearDown() override {
        ResetCore();
        EXPECT_TRUE(LibraryLeftNothing()) << AuditReport();
    }
};

// Hundredths since 1970-01-01 UTC, from the TimeDate's own fields.
int64_t SinceEpoch(const TimeDate& time) {
    // 2440588 is the day number of 1970-01-01 and 8640000 the hundredths in a day. Widening first
    // keeps the subtraction signed and the product from overflowing 32 bits.
    return (static_cast<int64_t>(time.innards[1]) - 2440588) * 8640000 + time.innards[0];
}

int64_t SystemNow() {
    using namespace std::chrono;
    // The division drops the last millisecond digit, so 1999 ms gives 199 hundredths.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 10;
}

TEST_F(Clock, SystemClockInUtc) {
    // Readings on both sides bracket the core's own, so no tolerance is needed.
    const int64_t before = SystemNow();
    const TimeDate now = CurrentTime();
    const int64_t after = SystemNow();
    ASSERT_TRUE(IsValidTimeDate(now));
    ASSERT_NE(now.innards[0], TIMEDATE_NO_TIME);
    EXPECT_GE(SinceEpoch(now), before);
    EXPECT_LE(SinceEpoch(now), after);
}

TEST_F(Clock, SetClockHoldsUntilSystemClockOrReset) {
    TimeDate fixed{};
    ASSERT_TRUE(ParseIsoTime("2004-06-01 13:45:00", fixed));
    SetClock(fixed);
    EXPECT_EQ(CurrentTime().innards[0], fixed.innards[0]);
    EXPECT_EQ(CurrentTime().innards[1], fixed.innards[1]);

    UseSystemClock();
    // Comparing days is enough, as long as the system's date is after 2004-06-01.
    EXPECT_GT(CurrentTime().innards[1], fixed.innards[1]);

    SetClock(fixed);
    ResetCore();
    EXPECT_GT(CurrentTime().innards[1], fixed.innards[1]);
}

}  // namespace
}  // namespace notescore
