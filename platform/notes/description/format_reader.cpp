// Column formats: four bytes [b0, b1, b2, b3], or named parts over the default format.
#include "format_reader.h"

#include <string>

#include "notescore/timedate.h"

namespace notescore::detail {

// Reads either form into bytes. The array form copies four numbers as they come. The object form
// first writes the defaults, then lets each member replace its own part. Bytes are written while
// reading, so after an error they may be partly filled. The code relies on in.Fail not returning:
// otherwise a fifth array element would be written past the end of bytes.
void ReadFormatBytes(DescriptionReader& in, uint8_t (&bytes)[4], bool isNumber) {
    JsonReader& json = in.json;
    // Kept from before the value is read, so that a wrong count is reported where the array starts
    // and not where it ends.
    TextPos start = json.Here();
    JsonKind kind = json.Peek();
    if (kind == JsonKind::Array) {
        json.BeginArray();
        std::size_t n = 0;
        while (json.NextElement()) {
            TextPos pos = json.Here();
            uint8_t b = static_cast<uint8_t>(in.ReadInteger("a format byte", 0, 255));
            // The element is read before this test, so a fifth one that is no valid byte is
            // reported for its value, not for the count.
            if (n >= 4) {
                in.Fail(pos, "a format has exactly four bytes");
            }
            bytes[n++] = b;
        }
        // Only too few can be found here, such as [1, 2, 3] with n at 3; a fifth element has
        // failed in the loop.
        if (n != 4) {
            in.Fail(start, "a format has exactly four bytes");
        }
        return;
    }
    if (kind != JsonKind::Object) {
        in.Fail(start, std::string(isNumber ? "\"numberFormat\"" : "\"timeFormat\"") +
                           " is an object of named parts or an array of four bytes");
    }
    json.BeginObject();
    std::string key;
    TextPos keyPos;
    // Every part has its default before the first member is read, so {"digits": 2} gives [2,
    // NUMBER_GENERAL, 0, 0] and {} the plain default. No named part of a number format sets
    // bytes[3].
    if (isNumber) {
        bytes[0] = 0;
        bytes[1] = NUMBER_GENERAL;
        bytes[2] = 0;
        bytes[3] = 0;
    } else {
        TimeFormat def = DefaultTimeFormat();
        for (int i = 0; i < 4; ++i) bytes[i] = def.bytes[i];
    }
    // The three number attributes share bytes[2], so each changes its own bit and keeps the
    // others; their order in the object does not matter, and false clears the bit.
    auto attribute = [&](uint8_t bit, const char* what) {
        if (in.ReadFlag(what)) {
            bytes[2] = static_cast<uint8_t>(bytes[2] | bit);
        } else {
            bytes[2] = static_cast<uint8_t>(bytes[2] & ~bit);
        }
    };
    // Each test includes isNumber, so a part of the other format, such as "date" in a number
    // format, ends as an unknown member.
    while (json.NextMember(key, keyPos)) {
        if (isNumber && Key(key) == "style") {
            bytes[1] = in.ReadNamedCode("number style", {{"general", NUMBER_GENERAL},
                                                         {"fixed", NUMBER_FIXED},
                                                         {"scientific", NUMBER_SCIENTIFIC},
                                                         {"currency", NUMBER_CURRENCY}});
        } else if (isNumber && Key(key) == "digits") {
            bytes[0] = static_cast<uint8_t>(in.ReadInteger("\"digits\"", 0, NUMBER_MAX_DIGITS));
        } else if (isNumber && Key(key) == "separators") {
            attribute(NUMBER_PUNCTUATED, "\"separators\"");
        } else if (isNumber && Key(key) == "parentheses") {
            attribute(NUMBER_PARENS, "\"parentheses\"");
        } else if (isNumber && Key(key) == "percent") {
            attribute(NUMBER_PERCENT, "\"percent\"");
        } else if (!isNumber && Key(key) == "date") {
            // In a time format each part owns a whole byte, so its code replaces the default
            // outright.
            bytes[0] = in.ReadNamedCode("date part", {{"full", TIME_DATE_FULL},
                                                      {"shortYear", TIME_DATE_SHORT_YEAR},
                                                      {"monthDay", TIME_DATE_MONTH_DAY},
                                                      {"monthYear", TIME_DATE_MONTH_YEAR},
                                                      {"iso", TIME_DATE_ISO}});
        } else if (!isNumber && Key(key) == "time") {
            bytes[1] = in.ReadNamedCode("time part", {{"hms", TIME_CLOCK_HMS},
                                                      {"hm", TIME_CLOCK_HM},
                                                      {"h", TIME_CLOCK_H},
                                                      {"hmsHundredths", TIME_CLOCK_HMS_HUNDREDTHS},
                                                      {"hms12", TIME_CLOCK_HMS_12},
                                                      {"hm12", TIME_CLOCK_HM_12},
                                                      {"h12", TIME_CLOCK_H_12}});
        } else if (!isNumber && Key(key) == "zone") {
            bytes[2] = in.ReadNamedCode("zone part", {{"never", TIME_ZONE_NEVER}, {"utc", TIME_ZONE_UTC}});
        } else if (!isNumber && Key(key) == "show") {
            bytes[3] = in.ReadNamedCode(
                "show part", {{"dateTime", TIME_SHOW_DATE_TIME}, {"date", TIME_SHOW_DATE}, {"time", TIME_SHOW_TIME}});
        } else if (isNumber) {
            // These lists repeat the names tested above and must change with them.
            in.UnknownMember(keyPos, key, "a number format", "style, digits, separators, parentheses, percent");
        } else {
            in.UnknownMember(keyPos, key, "a time format", "date, time, zone, show");
        }
    }
}

}  // namespace notescore::detail
