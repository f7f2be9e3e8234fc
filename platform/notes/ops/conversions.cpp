// The number and time conversions: 205 NumberToText and 224 TimeToText. They write at most `max` characters and
// no NUL, and give the count through `length`; they never fail for lack of room: a number
// falls back to scientific form and is cut to `max` if even that is longer.
#include <cstring>
#include <string>

#include "call_gate.h"
#include "memory_guard.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "format/number_text.h"

using namespace notescore;

namespace {

Status PutText(const std::string& text, char* buffer, uint16_t max, uint16_t* length) {
    const std::size_t count = text.size() < max ? text.size() : max;
    std::memcpy(buffer, text.data(), count);
    *length = static_cast<uint16_t>(count);
    return 0;
}

}  // namespace

extern "C" {

// 205 NumberToText: the number as the format writes it.
Status NOTESAPI NumberToText(const void* /*settings*/, const NumberFormat* format, const double* number, char* buffer,
                             uint16_t max, uint16_t* length) {
    return detail::FailingWithoutMemory([&]() -> Status {
        if (auto injected = detail::EnterCall(ORDINAL_NumberToText, 0)) {
            return *injected;
        }
        if (format == nullptr || number == nullptr || buffer == nullptr || length == nullptr) {
            return ERR_BAD_ARGUMENT;
        }
        double value;
        std::memcpy(&value, number, sizeof value);  // the caller's number need not be aligned
        std::string text;
        if (Status status = detail::FormatNumberWithin(*format, value, max, text)) {
            return status;
        }
        return PutText(text, buffer, max, length);
    });
}

// 224 TimeToText: the time as the format writes it (the default format when none is given).
Status NOTESAPI TimeToText(const void* /*settings*/, const TimeFormat* format, const TimeDate* time, char* buffer,
                           uint16_t max, uint16_t* length) {
    return detail::FailingWithoutMemory([&]() -> Status {
        if (auto injected = detail::EnterCall(ORDINAL_TimeToText, 0)) {
            return *injected;
        }
        if (time == nullptr || buffer == nullptr || length == nullptr) {
            return ERR_BAD_ARGUMENT;
        }
        TimeDate value;
        std::memcpy(&value, time, sizeof value);
        std::string text;
        if (Status status = FormatTime(format, value, text)) {
            return status;
        }
        return PutText(text, buffer, max, length);
    });
}

}  // extern "C"
