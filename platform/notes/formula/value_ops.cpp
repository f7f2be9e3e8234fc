// Formula values as lists: reading their entries, and building computed values.
#include "value_ops.h"

#include <cmath>

#include "notescore/status.h"

namespace notescore::formula {

// Every reader here goes through KindOf, so a verbatim value counts as Other whatever its type
// word. The Set functions check all limits first and change out only once nothing can fail, so a
// failed call leaves the old value whole. They then reset the type and fill the one matching
// vector, choosing the single type for one entry and the list type for any other count, zero
// included. The Assign functions skip the checks.
Kind KindOf(const Value& value) {
    if (value.verbatim) {
        return Kind::Other;  // bytes kept as written: they only pass through
    }
    switch (value.type) {
        case TYPE_TEXT:
        case TYPE_TEXT_LIST: return Kind::Text;
        case TYPE_NUMBER:
        case TYPE_NUMBER_RANGE: return Kind::Number;
        case TYPE_TIME:
        case TYPE_TIME_RANGE: return Kind::Time;
        default: return Kind::Other;
    }
}

// Other gives 0, the same as an empty list, so a caller that must tell them apart asks KindOf.
std::size_t EntryCount(const Value& value) {
    switch (KindOf(value)) {
        case Kind::Text: return value.texts.size();
        case Kind::Number: return value.numbers.size();
        case Kind::Time: return value.times.size();
        case Kind::Other: break;
    }
    return 0;
}

// The setters fill out in place where they can, so that a value that goes on being reused
// (the evaluator's operands, the result) keeps its buffers from cell to cell.
Status SetNumbers(Value& out, std::vector<double> numbers) {
    if (numbers.size() > kMaxEntries) {
        return ERR_FORMULA_TOO_LARGE;
    }
    // A single entry takes the SetNumber path, which gives it the single type and makes the finite
    // check.
    if (numbers.size() == 1) {
        return SetNumber(out, numbers.front());
    }
    for (double d : numbers) {
        if (!std::isfinite(d)) {
            return ERR_FORMULA_EVALUATION;
        }
    }
    ResetValue(out, TYPE_NUMBER_RANGE);
    out.texts.clear();
    out.numbers = std::move(numbers);
    return 0;
}

Status SetTimes(Value& out, std::vector<TimeDate> times) {
    if (times.size() > kMaxEntries) {
        return ERR_FORMULA_TOO_LARGE;
    }
    out.texts.clear();
    if (times.size() == 1) {
        ResetValue(out, TYPE_TIME);
        out.times.push_back(times.front());
    } else {
        ResetValue(out, TYPE_TIME_RANGE);
        out.times = std::move(times);
    }
    return 0;
}

Status SetTexts(Value& out, std::vector<std::string> texts) {
    if (texts.size() > kMaxEntries) {
        return ERR_FORMULA_TOO_LARGE;
    }
    // Both limits apply: 64 texts of 65,535 bytes come to 4,194,240 and fit in 4 MiB, while 65 of
    // them are refused though each is allowed alone.
    std::size_t total = 0;
    for (const auto& text : texts) {
        if (text.size() > kMaxTextBytes) {
            return ERR_FORMULA_TOO_LARGE;
        }
        total += text.size();
    }
    if (total > kMaxValueTextBytes) {
        return ERR_FORMULA_TOO_LARGE;
    }
    if (texts.size() == 1) {
        ResetValue(out, TYPE_TEXT);
        out.texts.resize(1);
        out.texts[0] = std::move(texts.front());
    } else {
        ResetValue(out, TYPE_TEXT_LIST);
        out.texts = std::move(texts);
    }
    return 0;
}

Status SetNumber(Value& out, double number) {
    if (!std::isfinite(number)) {
        return ERR_FORMULA_EVALUATION;
    }
    ResetValue(out, TYPE_NUMBER);
    out.texts.clear();
    out.numbers.push_back(number);
    return 0;
}

Status SetText(Value& out, std::string text) {
    if (text.size() > kMaxTextBytes) {
        return ERR_FORMULA_TOO_LARGE;
    }
    ResetValue(out, TYPE_TEXT);
    out.texts.resize(1);
    out.texts[0] = std::move(text);
    return 0;
}

// The caller answers for the length. Text must not view a later entry of out.texts, since the
// resize destroys those before the copy.
void AssignText(Value& out, std::string_view text) {
    ResetValue(out, TYPE_TEXT);
    out.texts.resize(1);
    out.texts[0].assign(text.data(), text.size());
}

// An infinite or NaN number is stored as given, so computed results belong in SetNumber.
void AssignNumber(Value& out, double number) {
    ResetValue(out, TYPE_NUMBER);
    out.texts.clear();
    out.numbers.push_back(number);
}

void AssignTime(Value& out, const TimeDate& time) {
    ResetValue(out, TYPE_TIME);
    out.texts.clear();
    out.times.push_back(time);
}

// An empty number list is false, and 0, 0, 3 is true. On a type error truth is left unset.
Status Truth(const Value& value, bool& truth) {
    if (KindOf(value) != Kind::Number) {
        return ERR_FORMULA_TYPE;
    }
    truth = false;
    for (double d : value.numbers) {
        truth = truth || d != 0;
    }
    return 0;
}

}  // namespace notescore::formula
