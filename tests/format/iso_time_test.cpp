// ParseIsoTime: the forms it reads and the texts it refuses.
#include <gtest/gtest.h>

#include "notescore/timedate.h"

namespace notescore {
namespace {

// Feeds literal texts to ParseIsoTime and compares both halves of the result, or checks that a
// refusal changes neither. A date alone leaves the time marked absent and a time alone leaves the
// date absent. A clock needs hours and minutes, and 13:45 becomes 49500 seconds, stored as 4950000
// hundredths.
TEST(ParseIsoTime, AcceptedForms) {
    const struct {
        const char* text;
        uint32_t hundredths, day;
    } cases[] = {
        {"2004-06-01", TIMEDATE_NO_TIME, 2453158},  {"2004-06-01 13:45", 4950000, 2453158},
        {"2004-06-01 13:45:07", 4950700, 2453158},  {"2004-06-01T13:45:07", 4950700, 2453158},
        {"2004-06-01T13:45", 4950000, 2453158},     {"2004-06-01 13:45:07.25", 4950725, 2453158},
        {"13:45", 4950000, TIMEDATE_NO_DATE},       {"13:45:07", 4950700, TIMEDATE_NO_DATE},
        {"13:45:07.05", 4950705, TIMEDATE_NO_DATE}, {"00:00", 0, TIMEDATE_NO_DATE},
        {"23:59:59.99", 8639999, TIMEDATE_NO_DATE}, {"0001-01-01", TIMEDATE_NO_TIME, 1721426},
        {"9999-12-31 23:59", 8634000, 5373484},     {"2000-02-29", TIMEDATE_NO_TIME, 2451604},
    };
    for (const auto& c : cases) {
        TimeDate time{};
        ASSERT_TRUE(ParseIsoTime(c.text, time)) << c.text;
        EXPECT_EQ(time.innards[0], c.hundredths) << c.text;
        EXPECT_EQ(time.innards[1], c.day) << c.text;
    }
}

TEST(ParseIsoTime, RefusedTextsLeaveTheOutputAlone) {
    // Fields have fixed widths, and a fraction must have exactly two digits after a seconds field:
    // .25 is read above, but .5 and .255 are refused. The last entry uses full-width digits, which
    // do not count as digits here.
    const char* refused[] = {
        "",
        " 2004-06-01",
        "2004-06-01 ",
        "2004-06-01x",
        "2004-06-01 13:45:00Z",
        "2004-06-01  13:45",
        "2004-06-01t13:45",
        "2004-02-30",
        "1900-02-29",
        "0000-01-01",
        "2004-13-01",
        "2004-00-10",
        "2004-6-1",
        "04-06-01",
        "20040601",
        "2004/06/01",
        "24:00",
        "23:60",
        "13:45:60",
        "1:45",
        "13:5",
        "13",
        "13:45:07.",
        "13:45:07.5",
        "13:45:07.255",
        "13:45.25",
        "-1:45",
        "+2004-06-01",
        "13:45 PM",
        "2004-06-01 13",
        "2004-06-01T",
        "１３:45",
    };
    for (const char* text : refused) {
        TimeDate time{{7, 7}};
        EXPECT_FALSE(ParseIsoTime(text, time)) << '"' << text << '"';
        EXPECT_EQ(time.innards[0], 7u) << text;
        EXPECT_EQ(time.innards[1], 7u) << text;
    }
    // The explicit length 6 keeps the NUL in the view. Built from a plain C string, the view would
    // end at 13:45, which is an accepted form.
    TimeDate time{{7, 7}};
    EXPECT_FALSE(ParseIsoTime(std::string_view("13:45\0", 6), time));  // an embedded NUL is trailing text
}

}  // namespace
}  // namespace notescore
