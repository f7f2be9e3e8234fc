// The @functions. Text functions work on every entry of a text list; number and time
// functions on every entry of their lists. Those that cut, count or change text by its
// characters are in text_functions.cpp.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "builtin_families.h"
#include "evaluator.h"
#include "functions.h"
#include "note_model.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "seeded_hash.h"
#include "text_functions.h"
#include "text_match.h"
#include "time_math.h"
#include "value_ops.h"

namespace notescore::formula {
namespace {

// Evaluates the function calls of a compiled formula. CallFunction, at the end, first offers the
// id to the text functions, then switches on it, and passes an id it does not handle to
// CallNumberTimeFunction. The handlers get a Call, which pairs the evaluator with the call node
// and evaluates an argument only when asked, so a handler decides which arguments run and in what
// order. A nonzero Status ends a handler at once and goes back up unchanged; a result goes into
// out. Handlers index their arguments without a bounds check, so the argument count must have been
// checked before evaluation, as the compiler does.
struct Call {
    Evaluator& evaluator;
    const Node& node;

    std::size_t Count() const { return node.children.size(); }

    // Evaluates the argument anew each time it is called, so a handler should fetch an argument
    // once and keep the value.
    Status Arg(std::size_t i, Value& out) const { return evaluator.Eval(node.children[i], out); }

    // The kind can only be tested after evaluation, so an error inside the argument is reported
    // ahead of a type error. On a type error out already holds the value of the wrong kind.
    Status ArgOf(std::size_t i, Kind kind, Value& out) const {
        if (Status status = Arg(i, out)) {
            return status;
        }
        return KindOf(out) == kind ? 0 : ERR_FORMULA_TYPE;
    }

    // The first entry of a number argument.
    Status Number(std::size_t i, double& out) const {
        Value value;
        if (Status status = ArgOf(i, Kind::Number, value)) {
            return status;
        }
        // An empty list has no first entry and no number stands in for it, so it is an error here,
        // while Text below reads it as "".
        if (value.numbers.empty()) {
            return ERR_FORMULA_ARGUMENT_VALUE;
        }
        out = value.numbers.front();
        return 0;
    }

    // The first entry of a text argument ("" for an empty list).
    Status Text(std::size_t i, std::string& out) const {
        Value value;
        if (Status status = ArgOf(i, Kind::Text, value)) {
            return status;
        }
        out = value.texts.empty() ? std::string() : value.texts.front();
        return 0;
    }
};

// Cuts toward zero and clamps to plus or minus 1e9, so that 2.9 gives 2, -2.9 gives -2 and 5e12
// gives 1000000000. The clamp comes before the cast because converting a double too large for the
// integer type is undefined, and it also lets Date narrow the result to int.
long long Whole(double d) {
    if (d > 1e9) {
        return 1000000000LL;
    }
    if (d < -1e9) {
        return -1000000000LL;
    }
    return static_cast<long long>(d);
}

// Replaces each entry of argument 0 by f of it, keeping order and length. Further arguments are
// the caller's business: Round reads its factor first and hands it in through f.
template <typename F>
Status EachNumber(const Call& call, Value& out, F f) {
    Value value;
    if (Status status = call.ArgOf(0, Kind::Number, value)) {
        return status;
    }
    std::vector<double> result;
    result.reserve(value.numbers.size());
    for (double d : value.numbers) {
        result.push_back(f(d));
    }
    return SetNumbers(out, std::move(result));
}

// The arguments are pairs of condition and value, with the value for "otherwise" last. With five
// arguments the conditions are 0 and 2, their values 1 and 3, and 4 is the fallback. Evaluation
// stops at the first true condition and runs only the value chosen, so an error in a branch not
// taken does not surface.
Status If(const Call& call, Value& out) {
    std::size_t last = call.Count() - 1;
    for (std::size_t i = 0; i + 1 < call.Count(); i += 2) {
        Value condition;
        if (Status status = call.Arg(i, condition)) {
            return status;
        }
        bool truth = false;
        if (Status status = Truth(condition, truth)) {
            return status;
        }
        if (truth) {
            return call.Arg(i + 1, out);
        }
    }
    return call.Arg(last, out);
}

// Handles the call without format codes; CallFunction sends the two-argument call to
// FormattedText. Each entry gives one text in the same order, and the first entry that fails to
// format fails the call before out is set.
Status TextOf(const Call& call, Value& out) {
    Value value;
    if (Status status = call.Arg(0, value)) {
        return status;
    }
    std::vector<std::string> texts;
    switch (KindOf(value)) {
        case Kind::Text: texts = value.texts; break;
        case Kind::Number:
            for (double d : value.numbers) {
                std::string text;
                if (Status status = FormatNumber(NumberFormat{}, d, text)) {
                    return status;
                }
                texts.push_back(std::move(text));
            }
            break;
        case Kind::Time:
            for (const TimeDate& t : value.times) {
                std::string text;
                if (Status status = FormatTime(nullptr, t, text)) {
                    return status;
                }
                texts.push_back(std::move(text));
            }
            break;
        case Kind::Other: return ERR_FORMULA_TYPE;
    }
    return SetTexts(out, std::move(texts));
}

// Reads one number that must fill the whole text apart from spaces and tabs around it. " -.5 " is
// cut to "-.5", loses its sign, becomes "0.5" and ends as -0.5. out may have been overwritten even
// when the result is false, so callers must look at the result first.
bool ParseNumber(const std::string& text, double& out) {
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    // A blank or empty text has to leave here, since substr would throw when begin is npos.
    if (begin == std::string::npos) {
        return false;
    }
    std::string body = text.substr(begin, end - begin + 1);
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.erase(0, 1);
    }
    // A sign with nothing after it, or two signs in a row as in "+-5", is not a number.
    if (body.empty() || body[0] == '+' || body[0] == '-') {
        return false;
    }
    if (body[0] == '.') {
        // ".5" is a number; "." alone or ".e3" is not.
        if (body.size() < 2 || body[1] < '0' || body[1] > '9') {
            return false;
        }
        // The added zero lets ".5" pass the test for a leading digit below.
        body.insert(body.begin(), '0');
    }
    // from_chars would also read "inf" and "nan"; a number starts with a digit.
    if (body[0] < '0' || body[0] > '9') {
        return false;
    }
    // from_chars ignores the locale, so the decimal separator is a point on every machine.
    auto [at, error] = std::from_chars(body.data(), body.data() + body.size(), out, std::chars_format::general);
    // Reading stops quietly at the first character that does not fit, so the end position must be
    // compared: "12abc" stops after "12" and is refused. "1e999" is refused through the range
    // error.
    if (error != std::errc() || at != body.data() + body.size() || !std::isfinite(out)) {
        return false;
    }
    out = negative ? -out : out;
    return true;
}

// All or nothing: one entry that is no number, an empty text included, fails the whole list.
Status TextToNumber(const Call& call, Value& out) {
    Value value;
    if (Status status = call.ArgOf(0, Kind::Text, value)) {
        return status;
    }
    std::vector<double> numbers;
    for (const std::string& text : value.texts) {
        double d = 0;
        if (!ParseNumber(text, d)) {
            return ERR_FORMULA_NOT_A_NUMBER;
        }
        numbers.push_back(d);
    }
    return SetNumbers(out, std::move(numbers));
}

// Adds up every entry of every argument, so the list 1:2 and the number 3 give 6. An empty list
// adds nothing.
Status Sum(const Call& call, Value& out) {
    double total = 0;
    for (std::size_t i = 0; i < call.Count(); ++i) {
        Value value;
        if (Status status = call.ArgOf(i, Kind::Number, value)) {
            return status;
        }
        for (double d : value.numbers) {
            total += d;
        }
    }
    return SetNumber(out, total);
}

Status Elements(const Call& call, Value& out) {
    Value value;
    if (Status status = call.Arg(0, value)) {
        return status;
    }
    Kind kind = KindOf(value);
    if (kind == Kind::Other) {
        return ERR_FORMULA_TYPE;
    }
    // Each range counts as one element beside the single entries, however long a span it covers.
    std::size_t count = EntryCount(value) + value.numberRanges.size() + value.timeRanges.size();
    // Only the single-text type is tested, and front() relies on such a value holding a text.
    if (value.type == TYPE_TEXT && value.texts.front().empty()) {
        count = 0;  // a single empty text is no entry at all
    }
    return SetNumber(out, static_cast<double>(count));
}

// A positive n takes entries from the front, a negative one from the back. For three entries and n
// = -2 the count is 2 and the second and third are returned. The count is cut to the list's size,
// so asking for too many gives the whole list. Subset refuses 0 beforehand, and its n comes from
// Whole, so -n cannot overflow.
template <typename T>
std::vector<T> Slice(const std::vector<T>& list, long long n) {
    std::size_t count = static_cast<std::size_t>(n < 0 ? -n : n);
    count = std::min(count, list.size());
    if (n > 0) {
        return std::vector<T>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return std::vector<T>(list.end() - static_cast<std::ptrdiff_t>(count), list.end());
}

Status Subset(const Call& call, Value& out) {
    Value value;
    if (Status status = call.Arg(0, value)) {
        return status;
    }
    double n = 0;
    if (Status status = call.Number(1, n)) {
        return status;
    }
    // The test for zero follows the truncation, so 0.5 and -0.5 are refused just like 0.
    long long whole = Whole(n);
    if (whole == 0) {
        return ERR_FORMULA_ARGUMENT_VALUE;
    }
    switch (KindOf(value)) {
        case Kind::Text: return SetTexts(out, Slice(value.texts, whole));
        case Kind::Number: return SetNumbers(out, Slice(value.numbers, whole));
        case Kind::Time: return SetTimes(out, Slice(value.times, whole));
        case Kind::Other: break;
    }
    return ERR_FORMULA_TYPE;
}

// Joins the entries with the separator between them, one space if none is given. An empty list
// gives an empty text.
Status Implode(const Call& call, Value& out) {
    Value value;
    if (Status status = call.ArgOf(0, Kind::Text, value)) {
        return status;
    }
    std::string separator = " ";
    if (call.Count() > 1) {
        if (Status status = call.Text(1, separator)) {
            return status;
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < value.texts.size(); ++i) {
        if (i != 0) {
            joined += separator;
        }
        joined += value.texts[i];
        // Tested inside the loop, so the text outgrows the limit by no more than one separator and
        // one entry before the call gives up.
        if (joined.size() > kMaxTextBytes) {
            return ERR_FORMULA_TOO_LARGE;
        }
    }
    return SetText(out, std::move(joined));
}

// Drops spaces and tabs at both ends and turns each run of them inside into one space: " a \t b "
// becomes "a b". A tab is never copied to the result, so looking for a space at its end is enough
// to spot a run.
std::string TrimSpaces(const std::string& text) {
    std::string result;
    for (char c : text) {
        bool space = c == ' ' || c == '\t';
        if (space) {
            if (!result.empty() && result.back() != ' ') {
                result.push_back(' ');
            }
        } else {
            result.push_back(c);
        }
    }
    // Runs are already collapsed, so at most one space can be left at the end.
    if (!result.empty() && result.back() == ' ') {
        result.pop_back();
    }
    return result;
}

// Entries that trim to nothing are dropped, so the result can be shorter than the argument and
// positions in the two lists need not agree.
Status Trim(const Call& call, Value& out) {
    Value value;
    if (Status status = call.ArgOf(0, Kind::Text, value)) {
        return status;
    }
    std::vector<std::string> result;
    for (const std::string& text : value.texts) {
        std::string trimmed = TrimSpaces(text);
        if (!trimmed.empty()) {
            result.push_back(std::move(trimmed));
        }
    }
    if (result.empty()) {
        result.emplace_back();  // nothing left reads as one empty text
    }
    return SetTexts(out, std::move(result));
}

// Shared by the contains, begins and ends functions, which differ only in match. Both arguments
// must be text, and the answer is the number 1 or 0.
Status TextMatch(const Call& call, Match match, Value& out) {
    Value haystack;
    Value needles;
    if (Status status = call.ArgOf(0, Kind::Text, haystack)) {
        return status;
    }
    if (Status status = call.ArgOf(1, Kind::Text, needles)) {
        return status;
    }
    return SetNumber(out, AnyTextMatches(haystack.texts, needles.texts, match) ? 1 : 0);
}

// Without a note there is no time to give, so this fails, unlike NoteIdText, which then writes an
// id of zero.
Status NoteTime(const Call& call, bool created, Value& out) {
    const detail::StoredNote* note = call.evaluator.note();
    if (note == nullptr) {
        return ERR_FORMULA_EVALUATION;
    }
    out = Value::Time(created ? note->created : note->modified);
    return 0;
}

// Writes "NT" and eight upper-case hex digits, padded with zeros: id 2302 gives NT000008FE. That
// is ten characters and the terminator, which fit the buffer of 16.
Status NoteIdText(const Call& call, Value& out) {
    const detail::StoredNote* note = call.evaluator.note();
    char text[16];
    std::snprintf(text, sizeof text, "NT%08X", static_cast<unsigned>(note == nullptr ? 0 : note->id));
    return SetText(out, text);
}

// Works on its own copy: the first word is set to the mark for "no time" and the second, which
// holds the date, stays as it was.
TimeDate DateOnly(TimeDate t) {
    t.innards[0] = TIMEDATE_NO_TIME;
    return t;
}

// With one argument, strips the time of day from each entry of a time list. Otherwise builds a
// single time from numbers for year, month and day, with hour, minute and second if six are given.
Status Date(const Call& call, Value& out) {
    if (call.Count() == 1) {
        Value value;
        if (Status status = call.ArgOf(0, Kind::Time, value)) {
            return status;
        }
        std::vector<TimeDate> dates;
        for (const TimeDate& t : value.times) {
            // An entry with no date has nothing left once its time is gone, so it fails the call
            // instead of giving an empty value.
            if (t.innards[1] == TIMEDATE_NO_DATE || !IsValidTimeDate(t)) {
                return ERR_FORMULA_ARGUMENT_VALUE;
            }
            dates.push_back(DateOnly(t));
        }
        return SetTimes(out, std::move(dates));
    }
    // The zeros matter in the three-argument form, where the hour, minute and second are still
    // read below. The array also sets the limit: more than six arguments must not get this far.
    double parts[6] = {0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < call.Count(); ++i) {
        if (Status status = call.Number(i, parts[i])) {
            return status;
        }
    }
    CivilTime civil;
    civil.hasDate = true;
    civil.year = static_cast<int>(Whole(parts[0]));
    civil.month = static_cast<int>(Whole(parts[1]));
    civil.day = static_cast<int>(Whole(parts[2]));
    civil.hasTime = call.Count() == 6;
    civil.hour = static_cast<int>(Whole(parts[3]));
    civil.minute = static_cast<int>(Whole(parts[4]));
    civil.second = static_cast<int>(Whole(parts[5]));
    TimeDate t;
    if (!MakeTimeDate(civil, t)) {
        return ERR_FORMULA_ARGUMENT_VALUE;
    }
    out = Value::Time(t);
    return 0;
}

enum class Part { Year, Month, Day };

// Gives one number for each entry, so the result lines up with the argument list. An entry that
// cannot be split fails the whole call.
Status DatePart(const Call& call, Part part, Value& out) {
    Value value;
    if (Status status = call.ArgOf(0, Kind::Time, value)) {
        return status;
    }
    std::vector<double> numbers;
    for (const TimeDate& t : value.times) {
        CivilTime civil;
        if (!SplitTimeDate(t, civil)) {
            return ERR_FORMULA_ARGUMENT_VALUE;
        }
        int n = part == Part::Year ? civil.year : (part == Part::Month ? civil.month : civil.day);
        numbers.push_back(civil.hasDate ? n : -1);  // a time of day alone has no date parts
    }
    return SetNumbers(out, std::move(numbers));
}

// Arguments 1 to 6 are read once and the same six shifts are applied to each entry of the time
// list in argument 0.
Status Adjust(const Call& call, Value& out) {
    Value value;
    if (Status status = call.ArgOf(0, Kind::Time, value)) {
        return status;
    }
    double parts[6];
    for (std::size_t i = 0; i < 6; ++i) {
        if (Status status = call.Number(i + 1, parts[i])) {
            return status;
        }
        // Fractions are cut toward zero, so -1.5 shifts by -1. The values stay doubles and are not
        // clamped as Whole would do.
        parts[i] = std::trunc(parts[i]);
    }
    std::vector<TimeDate> times;
    for (const TimeDate& t : value.times) {
        TimeDate moved;
        if (!AdjustTime(t, parts, moved)) {
            return ERR_FORMULA_ARGUMENT_VALUE;
        }
        times.push_back(moved);
    }
    return SetTimes(out, std::move(times));
}

Status Round(const Call& call, Value& out) {
    double factor = 1;
    if (call.Count() > 1) {
        if (Status status = call.Number(1, factor)) {
            return status;
        }
        factor = std::fabs(factor);
        if (factor == 0) {
            return ERR_FORMULA_ARGUMENT_VALUE;
        }
    }
    return EachNumber(call, out, [factor](double d) { return std::round(d / factor) * factor; });
}

// One argument gives the single largest or smallest entry of its list. Several are compared entry
// by entry, with the last entry of the shorter list repeated: the maximum of 1:5:2 and 3 is 3:5:3.
Status Extreme(const Call& call, bool max, Value& out) {
    auto pick = [max](double a, double b) { return max ? std::max(a, b) : std::min(a, b); };
    Value first;
    if (Status status = call.ArgOf(0, Kind::Number, first)) {
        return status;
    }
    if (call.Count() == 1) {
        if (first.numbers.empty()) {
            return SetNumbers(out, {});
        }
        double best = first.numbers.front();
        for (double d : first.numbers) {
            best = pick(best, d);
        }
        return SetNumber(out, best);
    }
    std::vector<double> result = first.numbers;
    for (std::size_t i = 1; i < call.Count(); ++i) {
        Value next;
        if (Status status = call.ArgOf(i, Kind::Number, next)) {
            return status;
        }
        // An empty list on either side makes the result empty, and n = 0 also keeps size() - 1
        // below from wrapping around. Later arguments are still evaluated and checked for their
        // kind.
        std::size_t n = (result.empty() || next.numbers.empty()) ? 0 : std::max(result.size(), next.numbers.size());
        std::vector<double> paired(n);
        for (std::size_t j = 0; j < n; ++j) {
            paired[j] =
                pick(result[std::min(j, result.size() - 1)], next.numbers[std::min(j, next.numbers.size() - 1)]);
        }
        result = std::move(paired);
    }
    return SetNumbers(out, std::move(result));
}

// The entries in the order of their first occurrence, each once: equal by the key's
// equality (text compared byte for byte, so case counts). The set's hash turns keyed once a
// bucket is crowded (seeded_hash.h), so that no list can make it quadratic; an entry that
// equals nothing, not even itself (a NaN), is kept each time without entering the set, where
// every such entry would lie in one place.
template <typename T, typename Key, typename Hash>
std::vector<T> Distinct(const std::vector<T>& list, Key key, Hash) {
    using K = decltype(key(list.front()));
    // The argument is a starting number of buckets, enough for a list without duplicates; the set
    // itself starts empty.
    std::unordered_set<K, Hash> seen(list.size());
    std::vector<T> result;
    for (const T& entry : list) {
        K k = key(entry);
        if (!(k == k)) {
            result.push_back(entry);
        } else if (seen.insert(k).second) {
            result.push_back(entry);
            detail::RehashIfCrowded(seen, k);
        }
    }
    return result;
}

// 0 and -0 are equal, so they hash alike.
struct PlainNumberHash {
    std::size_t operator()(double d) const noexcept { return std::hash<double>()(d == 0 ? 0.0 : d); }
};

// Hashes the bit pattern, in which 0 and -0 differ, so -0 has to be made 0 first or equal keys
// would get different hashes.
struct KeyedNumberHash {
    std::size_t operator()(double d) const noexcept {
        uint64_t bits = 0;
        d = d == 0 ? 0.0 : d;
        std::memcpy(&bits, &d, sizeof bits);
        return detail::SeededIntegerHash()(bits);
    }
};

using NumberHash = detail::GuardedHash<PlainNumberHash, KeyedNumberHash>;
using TimeHash = detail::GuardedHash<std::hash<uint64_t>, detail::SeededIntegerHash>;

// A text with its plain hash, worked out once: the set walks a bucket by the hashes of its keys.
struct TextKey {
    // Points into the text of the list and owns nothing, so the list must outlive the set.
    std::string_view text;
    std::size_t plain;
    bool operator==(const TextKey& other) const { return text == other.text; }
};

struct PlainTextHash {
    std::size_t operator()(const TextKey& key) const noexcept { return key.plain; }
};

// Hashes the text itself again, not plain: texts that share a plain hash would otherwise stay
// together in one bucket after the switch.
struct KeyedTextHash {
    std::size_t operator()(const TextKey& key) const noexcept { return detail::SeededTextHash()(key.text); }
};

using TextHash = detail::GuardedHash<PlainTextHash, KeyedTextHash>;

Status Unique(const Call& call, Value& out) {
    Value value;
    if (Status status = call.Arg(0, value)) {
        return status;
    }
    switch (KindOf(value)) {
        case Kind::Text:
            return SetTexts(out, Distinct(
                                     value.texts,
                                     [](const std::string& t) {
                                         // The text is taken by reference because the key keeps a
                                         // view of it; a copy would be gone when the lambda
                                         // returns.
                                         return TextKey{t, std::hash<std::string_view>()(t)};
                                     },
                                     TextHash()));
        case Kind::Number:
            return SetNumbers(out, Distinct(
                                       value.numbers, [](double d) { return d; }, NumberHash()));
        case Kind::Time:
            // The key puts both words of the time side by side in 64 bits, so two entries are
            // equal only if both words are.
            return SetTimes(
                out, Distinct(
                         value.times,
                         [](const TimeDate& t) { return (static_cast<uint64_t>(t.innards[1]) << 32) | t.innards[0]; },
                         TimeHash()));
        case Kind::Other: break;
    }
    return ERR_FORMULA_TYPE;
}

}  // namespace

Status CallFunction(Evaluator& evaluator, const Node& node, Value& out) {
    if (IsTextFunction(node.function)) {
        return CallTextFunction(evaluator, node, out);
    }
    Call call{evaluator, node};
    switch (node.function) {
        case FN_IF: return If(call, out);
        // The count alone decides: a second argument means format codes.
        case FN_TEXT: return call.Count() == 2 ? FormattedText(evaluator, node, out) : TextOf(call, out);
        case FN_TEXT_TO_NUMBER: return TextToNumber(call, out);
        case FN_SUM: return Sum(call, out);
        case FN_ELEMENTS: return Elements(call, out);
        case FN_SUBSET: return Subset(call, out);
        case FN_IMPLODE: return Implode(call, out);
        case FN_TRIM: return Trim(call, out);
        case FN_CONTAINS: return TextMatch(call, Match::Contains, out);
        case FN_BEGINS: return TextMatch(call, Match::Begins, out);
        case FN_ENDS: return TextMatch(call, Match::Ends, out);
        case FN_IS_AVAILABLE:
            // Passes the argument's node, not its value. The children are indices into the
            // program's nodes, and the compiler has made sure that this one names an item or a
            // variable.
            return SetNumber(out, evaluator.IsAvailable(evaluator.program().nodes[node.children.front()]) ? 1 : 0);
        case FN_CREATED: return NoteTime(call, true, out);
        case FN_MODIFIED: return NoteTime(call, false, out);
        case FN_NOTE_ID: return NoteIdText(call, out);
        case FN_NOW: out = Value::Time(CurrentTime()); return 0;
        case FN_TODAY: out = Value::Time(DateOnly(CurrentTime())); return 0;
        case FN_DATE: return Date(call, out);
        case FN_YEAR: return DatePart(call, Part::Year, out);
        case FN_MONTH: return DatePart(call, Part::Month, out);
        case FN_DAY: return DatePart(call, Part::Day, out);
        case FN_ADJUST: return Adjust(call, out);
        case FN_ABS: return EachNumber(call, out, [](double d) { return std::fabs(d); });
        case FN_ROUND: return Round(call, out);
        case FN_MAX: return Extreme(call, true, out);
        case FN_MIN: return Extreme(call, false, out);
        case FN_UNIQUE: return Unique(call, out);
        case FN_NEW_LINE: out = Value::Text("\n"); return 0;
        case FN_TRUE: out = Value::Number(1); return 0;
        case FN_FALSE: out = Value::Number(0); return 0;
        default: return CallNumberTimeFunction(evaluator, node, out);
    }
}

}  // namespace notescore::formula
