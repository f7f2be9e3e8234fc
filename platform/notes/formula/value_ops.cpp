#include "value_ops.h"

#include <cmath>

#include "notescore/status.h"

namespace notescore::formula {

Kind KindOf(const Value& value) {
    if (value.verbatim) {
        return Kind::Other;  // bytes kept as written: they only pass through
    }
    switch (value.type) {
        case TYPE_TEXT:
        case TYPE_TEXT_LIST:
            return Kind::Text;
        case TYPE_NUMBER:
        case TYPE_NUMBER_RANGE:
            return Kind::Number;
        case TYPE_TIME:
        case TYPE_TIME_RANGE:
            return Kind::Time;
        default:
            return Kind::Other;
    }
}

std::size_t EntryCount(const Value& value) {
    switch (KindOf(value)) {
        case Kind::Text: return value.texts.size();
        case Kind::Number: return value.numbers.size();
        case Kind::Time: return value.times.size();
        case Kind::Other: break;
    }
    return 0;
}

Status SetNumbers(Value& out, std::vector<double> numbers) {
    if (numbers.size() > kMaxEntries) {
        return ERR_FORMULA_TOO_LARGE;
    }
    for (double d : numbers) {
        if (!std::isfinite(d)) {
            return ERR_FORMULA_EVALUATION;
        }
    }
    out = numbers.size() == 1 ? Value::Number(numbers.front()) : Value::Numbers(std::move(numbers));
    return 0;
}

Status SetTimes(Value& out, std::vector<TimeDate> times) {
    if (times.size() > kMaxEntries) {
        return ERR_FORMULA_TOO_LARGE;
    }
    out = times.size() == 1 ? Value::Time(times.front()) : Value::Times(std::move(times));
    return 0;
}

Status SetTexts(Value& out, std::vector<std::string> texts) {
    if (texts.size() > kMaxEntries) {
        return ERR_FORMULA_TOO_LARGE;
    }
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
    out = texts.size() == 1 ? Value::Text(std::move(texts.front())) : Value::TextList(std::move(texts));
    return 0;
}

Status SetNumber(Value& out, double number) {
    return SetNumbers(out, {number});
}

Status SetText(Value& out, std::string text) {
    std::vector<std::string> texts;
    texts.push_back(std::move(text));
    return SetTexts(out, std::move(texts));
}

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
