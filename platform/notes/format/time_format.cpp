// Times as text under a TimeFormat (layout and examples in notescore/timedate.h).
#include "notescore/status.h"
#include "notescore/timedate.h"

namespace notescore {
namespace {

// Writes a TimeDate as text in the form that four format bytes choose: date form, clock form, zone
// and which parts to show. FormatTime checks the bytes, splits the value into civil fields,
// settles which parts appear and then appends date, space, clock and zone in that order. The
// append helpers rely on those checks and do none of their own.
void AppendTwo(std::string& text, int value) {
    text.push_back(static_cast<char>('0' + value / 10 % 10));
    text.push_back(static_cast<char>('0' + value % 10));
}

// Pads to four digits by halves: 987 becomes "09" and "87".
void AppendFour(std::string& text, int value) {
    AppendTwo(text, value / 100);
    AppendTwo(text, value % 100);
}

void AppendDate(std::string& text, uint8_t part, const CivilTime& civil) {
    switch (part) {
        case TIME_DATE_FULL:
        case TIME_DATE_SHORT_YEAR:
            AppendTwo(text, civil.month);
            text.push_back('/');
            AppendTwo(text, civil.day);
            text.push_back('/');
            if (part == TIME_DATE_FULL) {
                AppendFour(text, civil.year);
            } else {
                AppendTwo(text, civil.year % 100);
            }
            break;
        case TIME_DATE_MONTH_DAY:
            AppendTwo(text, civil.month);
            text.push_back('/');
            AppendTwo(text, civil.day);
            break;
        case TIME_DATE_MONTH_YEAR:
            AppendTwo(text, civil.month);
            text.push_back('/');
            AppendFour(text, civil.year);
            break;
        default:  // TIME_DATE_ISO
            AppendFour(text, civil.year);
            text.push_back('-');
            AppendTwo(text, civil.month);
            text.push_back('-');
            AppendTwo(text, civil.day);
            break;
    }
}

void AppendClock(std::string& text, uint8_t part, const CivilTime& civil) {
    // Relies on the order of the constants: every clock form from TIME_CLOCK_HMS_12 up is a
    // 12-hour one.
    const bool twelveHour = part >= TIME_CLOCK_HMS_12;
    // The form with hundredths also falls to three fields; its fraction is added below.
    const int fields = part == TIME_CLOCK_H || part == TIME_CLOCK_H_12     ? 1
                       : part == TIME_CLOCK_HM || part == TIME_CLOCK_HM_12 ? 2
                                                                           : 3;
    int hour = civil.hour;
    if (twelveHour) {
        // Hours 0 and 12 both show as 12, and 13 shows as 01.
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    AppendTwo(text, hour);
    if (fields >= 2) {
        text.push_back(':');
        AppendTwo(text, civil.minute);
    }
    if (fields >= 3) {
        text.push_back(':');
        AppendTwo(text, civil.second);
    }
    if (part == TIME_CLOCK_HMS_HUNDREDTHS) {
        text.push_back('.');
        AppendTwo(text, civil.hundredths);
    }
    if (twelveHour) {
        // Tests the original hour, since the folded one no longer tells morning from afternoon.
        text += civil.hour < 12 ? " AM" : " PM";
    }
}

// Each bound is the highest value accepted for its byte, so a new constant above it must move the
// bound too.
bool IsKnownFormat(const TimeFormat& format) {
    return format.bytes[0] <= TIME_DATE_ISO && format.bytes[1] <= TIME_CLOCK_H_12 && format.bytes[2] <= TIME_ZONE_UTC &&
           format.bytes[3] <= TIME_SHOW_TIME;
}

}  // namespace

TimeFormat DefaultTimeFormat() {
    return TimeFormat{{TIME_DATE_FULL, TIME_CLOCK_HMS, TIME_ZONE_NEVER, TIME_SHOW_DATE_TIME}};
}

// A null format means the default one. Both errors return before out is touched.
Status FormatTime(const TimeFormat* format, const TimeDate& time, std::string& out) {
    const TimeFormat used = format != nullptr ? *format : DefaultTimeFormat();
    if (!IsKnownFormat(used)) {
        return ERR_TIME_FORMAT;
    }
    CivilTime civil;
    if (!SplitTimeDate(time, civil)) {
        return ERR_TIME_INVALID;
    }
    const uint8_t show = used.bytes[3];
    // A value missing one part shows the part it has, whatever the format asks for.
    const bool showDate = civil.hasDate && (show != TIME_SHOW_TIME || !civil.hasTime);
    // Mirrors showDate. A valid value has at least one part, so at least one of the two is true
    // and the text is never empty.
    const bool showTime = civil.hasTime && (show != TIME_SHOW_DATE || !civil.hasDate);
    // Written straight into out, so that a caller reusing it allocates nothing.
    std::string& text = out;
    text.clear();
    if (showDate) {
        AppendDate(text, used.bytes[0], civil);
    }
    if (showTime) {
        if (showDate) {
            text.push_back(' ');
        }
        AppendClock(text, used.bytes[1], civil);
        // Only a label after the clock: the hour is not shifted, and a date shown alone gets no
        // zone.
        if (used.bytes[2] == TIME_ZONE_UTC) {
            text += " UTC";
        }
    }
    return 0;
}

}  // namespace notescore
