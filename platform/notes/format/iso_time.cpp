// Reading the ISO forms of a time: a date, a time of day, or both.
#include "notescore/timedate.h"

namespace notescore {
namespace {

// Reads exactly `count` decimal digits at pos and advances past them.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    if (text.size() - pos < count) {
        return false;
    }
    int result = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    pos += count;
    value = result;
    return true;
}

bool ReadChar(std::string_view text, std::size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) {
        return false;
    }
    ++pos;
    return true;
}

bool ReadDate(std::string_view text, std::size_t& pos, CivilTime& civil) {
    civil.hasDate = true;
    return ReadDigits(text, pos, 4, civil.year) && ReadChar(text, pos, '-') && ReadDigits(text, pos, 2, civil.month) &&
           ReadChar(text, pos, '-') && ReadDigits(text, pos, 2, civil.day);
}

// HH:MM, then optionally :SS, then (only after seconds) optionally .hh.
bool ReadClock(std::string_view text, std::size_t& pos, CivilTime& civil) {
    civil.hasTime = true;
    if (!ReadDigits(text, pos, 2, civil.hour) || !ReadChar(text, pos, ':') || !ReadDigits(text, pos, 2, civil.minute)) {
        return false;
    }
    if (ReadChar(text, pos, ':')) {
        if (!ReadDigits(text, pos, 2, civil.second)) {
            return false;
        }
        if (ReadChar(text, pos, '.') && !ReadDigits(text, pos, 2, civil.hundredths)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseIsoTime(std::string_view text, TimeDate& out) {
    CivilTime civil;
    std::size_t pos = 0;
    // A time of day alone has its colon where a date has the second digit of its year.
    const bool timeOnly = text.size() > 2 && text[2] == ':';
    if (timeOnly) {
        if (!ReadClock(text, pos, civil)) {
            return false;
        }
    } else {
        if (!ReadDate(text, pos, civil)) {
            return false;
        }
        if (pos < text.size()) {
            if (!(ReadChar(text, pos, ' ') || ReadChar(text, pos, 'T')) || !ReadClock(text, pos, civil)) {
                return false;
            }
        }
    }
    if (pos != text.size()) {
        return false;
    }
    return MakeTimeDate(civil, out);
}

}  // namespace notescore
