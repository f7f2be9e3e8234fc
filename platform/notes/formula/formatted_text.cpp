// @Text(value; codes): numbers and times as text under the format codes (format_codes.h),
// every entry of a list in turn; a text stays as it is.
#include "builtin_families.h"
#include "format_codes.h"
#include "notescore/status.h"
#include "notescore/timedate.h"

namespace notescore::formula {
namespace {

// D1: the date shows its year unless it falls in the clock's current year.
TimeFormat ForThisTime(const TimeCodes& codes, const TimeDate& time, int currentYear) {
    // Works on a copy, so a year dropped for one entry comes back for the next. With 2024 as the
    // current year, D1 shows a day in 2024 as month and day and a day in 2023 in full.
    TimeFormat format = codes.format;
    CivilTime civil;
    // The split must succeed before civil is read; a time that cannot be split or has no date
    // keeps the format as it is.
    if (codes.yearUnlessCurrent && SplitTimeDate(time, civil) && civil.hasDate && civil.year == currentYear) {
        format.bytes[0] = TIME_DATE_MONTH_DAY;
    }
    return format;
}

}  // namespace

Status FormattedText(Evaluator& evaluator, const Node& call, Value& out) {
    Value value;
    if (Status status = evaluator.Eval(call.children[0], value)) {
        return status;
    }
    Value codesValue;
    // The codes are evaluated before the value's kind is looked at, so a failure in them is
    // returned even for a text, which then never has its codes read.
    if (Status status = ArgumentOf(evaluator, call, 1, Kind::Text, codesValue)) {
        return status;
    }
    // Only the first entry of a list of codes counts; an empty list means no codes, hence the
    // defaults.
    const std::string codes = codesValue.texts.empty() ? std::string() : codesValue.texts.front();
    std::string why;
    std::vector<std::string> texts;
    switch (KindOf(value)) {
        case Kind::Text: out = value; return 0;
        case Kind::Number: {
            NumberFormat format;
            if (!ReadNumberCodes(codes, format, why)) {
                return ERR_FORMULA_ARGUMENT_VALUE;
            }
            texts.reserve(value.numbers.size());
            for (double d : value.numbers) {
                std::string text;
                if (Status status = FormatNumber(format, d, text)) {
                    return status;
                }
                texts.push_back(std::move(text));
            }
            break;
        }
        case Kind::Time: {
            TimeCodes time;
            if (!ReadTimeCodes(codes, time, why)) {
                return ERR_FORMULA_ARGUMENT_VALUE;
            }
            CivilTime now;
            // The clock is read once before the loop, so every entry is held against the same
            // year.
            const int currentYear = SplitTimeDate(CurrentTime(), now) ? now.year : 0;
            texts.reserve(value.times.size());
            for (const TimeDate& t : value.times) {
                std::string text;
                const TimeFormat format = ForThisTime(time, t, currentYear);
                if (Status status = FormatTime(&format, t, text)) {
                    return status;
                }
                texts.push_back(std::move(text));
            }
            break;
        }
        case Kind::Other: return ERR_FORMULA_TYPE;
    }
    // Reached only when each entry could be formatted; a failure on the way returns with out not
    // yet set.
    return SetTexts(out, std::move(texts));
}

}  // namespace notescore::formula
