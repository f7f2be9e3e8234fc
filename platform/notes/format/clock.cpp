// The core's clock: the system clock in UTC, or a fixed time a test has set.
#include <chrono>
#include <optional>

#include "civil_calendar.h"
#include "notescore/timedate.h"
#include "registry.h"

namespace notescore {
namespace {

std::optional<TimeDate>& FixedClock() {
    static std::optional<TimeDate> fixed;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        detail::OnReset([] { FixedClock().reset(); });
    }
    return fixed;
}

TimeDate SystemTime() {
    using namespace std::chrono;
    // system_clock counts UTC time since 1970-01-01 without leap seconds; no zone or
    // locale is consulted.
    const int64_t centis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 10;
    const int64_t perDay = TIMEDATE_HUNDREDTHS_PER_DAY;
    int64_t days = centis / perDay;
    int64_t rest = centis % perDay;
    if (rest < 0) {
        rest += perDay;
        --days;
    }
    return TimeDate{{static_cast<uint32_t>(rest), static_cast<uint32_t>(days + detail::UNIX_EPOCH_DAY)}};
}

}  // namespace

TimeDate CurrentTime() {
    const auto& fixed = FixedClock();
    return fixed ? *fixed : SystemTime();
}

void SetClock(const TimeDate& now) {
    FixedClock() = now;
}

void UseSystemClock() {
    FixedClock().reset();
}

}  // namespace notescore
