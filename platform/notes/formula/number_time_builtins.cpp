// @Integer, @Modulo and the parts of a time: every entry of a list in turn, and @Modulo pair
// by pair as the arithmetic operators are (the shorter list's last entry repeated).
#include <cmath>

#include "builtin_families.h"
#include "functions.h"
#include "notescore/status.h"
#include "notescore/timedate.h"

namespace notescore::formula {
namespace {

Status Integer(Evaluator& evaluator, const Node& call, Value& out) {
    Value value;
    if (Status status = ArgumentOf(evaluator, call, 0, Kind::Number, value)) {
        return status;
    }
    std::vector<double> result;
    result.reserve(value.numbers.size());
    for (double d : value.numbers) {
        result.push_back(std::trunc(d) + 0.0);  // toward zero; + 0.0 makes -0 plain 0
    }
    return SetNumbers(out, std::move(result));
}

Status Modulo(Evaluator& evaluator, const Node& call, Value& out) {
    Value a;
    Value b;
    if (Status status = ArgumentOf(evaluator, call, 0, Kind::Number, a)) {
        return status;
    }
    if (Status status = ArgumentOf(evaluator, call, 1, Kind::Number, b)) {
        return status;
    }
    const std::size_t na = a.numbers.size();
    const std::size_t nb = b.numbers.size();
    const std::size_t n = (na == 0 || nb == 0) ? 0 : std::max(na, nb);
    std::vector<double> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a.numbers[std::min(i, na - 1)];
        const double y = b.numbers[std::min(i, nb - 1)];
        if (y == 0) {
            return ERR_FORMULA_DIVISION_BY_ZERO;
        }
        result[i] = std::fmod(x, y) + 0.0;  // the sign of x, as a division's remainder has
    }
    return SetNumbers(out, std::move(result));
}

enum class Part { Weekday, Hour, Minute, Second };

// The part of each time; -1 where the time lacks it (a time of day has no weekday, a date
// no hour).
Status TimePart(Evaluator& evaluator, const Node& call, Part part, Value& out) {
    Value value;
    if (Status status = ArgumentOf(evaluator, call, 0, Kind::Time, value)) {
        return status;
    }
    std::vector<double> numbers;
    numbers.reserve(value.times.size());
    for (const TimeDate& t : value.times) {
        CivilTime civil;
        if (!SplitTimeDate(t, civil)) {
            return ERR_FORMULA_ARGUMENT_VALUE;
        }
        switch (part) {
            case Part::Weekday:
                // Day numbers count from a Monday, so day + 1 modulo 7 is 0 on a Sunday.
                numbers.push_back(civil.hasDate ? static_cast<double>((t.innards[1] + 1) % 7 + 1) : -1);
                break;
            case Part::Hour: numbers.push_back(civil.hasTime ? civil.hour : -1); break;
            case Part::Minute: numbers.push_back(civil.hasTime ? civil.minute : -1); break;
            case Part::Second: numbers.push_back(civil.hasTime ? civil.second : -1); break;
        }
    }
    return SetNumbers(out, std::move(numbers));
}

}  // namespace

Status CallNumberTimeFunction(Evaluator& evaluator, const Node& call, Value& out) {
    switch (call.function) {
        case FN_INTEGER: return Integer(evaluator, call, out);
        case FN_MODULO: return Modulo(evaluator, call, out);
        case FN_WEEKDAY: return TimePart(evaluator, call, Part::Weekday, out);
        case FN_HOUR: return TimePart(evaluator, call, Part::Hour, out);
        case FN_MINUTE: return TimePart(evaluator, call, Part::Minute, out);
        case FN_SECOND: return TimePart(evaluator, call, Part::Second, out);
        default: return CallListFunction(evaluator, call, out);
    }
}

}  // namespace notescore::formula
