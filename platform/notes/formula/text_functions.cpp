// The @functions that cut, count, search and change text. They work on characters: a count
// of n is n characters, and a result always ends between two characters. Each works on every
// entry of a text list; a text or number that picks the part is the first entry of its
// argument. A text searched for that is empty, or not there, gives "".
#include <algorithm>
#include <string_view>

#include "functions.h"
#include "text_functions.h"
#include "utf8_text.h"
#include "value_ops.h"

namespace notescore::formula {
namespace {

struct Args {
    Evaluator& evaluator;
    const Node& node;

    Status Get(std::size_t i, Value& out) const { return evaluator.Eval(node.children[i], out); }

    Status Texts(std::size_t i, Value& out) const {
        if (Status status = Get(i, out)) {
            return status;
        }
        return KindOf(out) == Kind::Text ? 0 : ERR_FORMULA_TYPE;
    }

    // The first entry of a text argument ("" for an empty list).
    Status FirstText(std::size_t i, std::string& out) const {
        Value value;
        if (Status status = Texts(i, value)) {
            return status;
        }
        out = value.texts.empty() ? std::string() : value.texts.front();
        return 0;
    }
};

// A count taken whole, toward zero, and bounded so that no arithmetic on it overflows.
long long Whole(double d) {
    if (!(d > -1e9)) {
        return -1000000000LL;
    }
    return d > 1e9 ? 1000000000LL : static_cast<long long>(d);
}

std::size_t NonNegative(long long n) {
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

// A number or a text that picks a place in a text: the argument as given.
struct Pick {
    bool isText = false;
    long long count = 0;
    std::string text;
};

Status GetPick(const Args& args, std::size_t i, Pick& out) {
    Value value;
    if (Status status = args.Get(i, value)) {
        return status;
    }
    switch (KindOf(value)) {
        case Kind::Number:
            if (value.numbers.empty()) {
                return ERR_FORMULA_ARGUMENT_VALUE;
            }
            out.count = Whole(value.numbers.front());
            return 0;
        case Kind::Text:
            out.isText = true;
            out.text = value.texts.empty() ? std::string() : value.texts.front();
            return 0;
        default: return ERR_FORMULA_TYPE;
    }
}

// Applies f to every entry of a text list.
template <typename F>
Status EachEntry(const Value& value, Value& out, F f) {
    std::vector<std::string> result;
    result.reserve(value.texts.size());
    for (const std::string& text : value.texts) {
        result.push_back(f(std::string_view(text)));
    }
    return SetTexts(out, std::move(result));
}

// The same for the text list in argument 0, worked out first.
template <typename F>
Status EachEntry(const Args& args, Value& out, F f) {
    Value value;
    if (Status status = args.Texts(0, value)) {
        return status;
    }
    return EachEntry(value, out, f);
}

constexpr std::size_t npos = std::string_view::npos;

std::size_t FindFirst(std::string_view text, std::string_view part) {
    return part.empty() ? npos : text.find(part);
}

std::size_t FindLast(std::string_view text, std::string_view part) {
    return part.empty() ? npos : text.rfind(part);
}

// @Left, @Right, @LeftBack, @RightBack: the side of the text before or after a number of
// characters or a text searched for.
enum class Side { Left, Right, LeftBack, RightBack };

std::string_view Cut(std::string_view text, const Pick& pick, Side side) {
    if (pick.isText) {
        // @Left and @Right take the first occurrence, @LeftBack the last, @RightBack the first.
        std::size_t at = side == Side::LeftBack ? FindLast(text, pick.text) : FindFirst(text, pick.text);
        if (at == npos) {
            return {};
        }
        bool left = side == Side::Left || side == Side::LeftBack;
        return left ? text.substr(0, at) : text.substr(at + pick.text.size());
    }
    std::size_t n = NonNegative(pick.count);
    switch (side) {
        case Side::Left: return text.substr(0, utf8::OffsetAfter(text, n));
        case Side::Right: return text.substr(utf8::OffsetOfLast(text, n));
        case Side::LeftBack: return text.substr(0, utf8::OffsetOfLast(text, n));
        case Side::RightBack: break;
    }
    return text.substr(utf8::OffsetAfter(text, n));
}

Status LeftOrRight(const Args& args, Side side, Value& out) {
    Value value;
    Pick pick;
    if (Status status = args.Texts(0, value)) {
        return status;
    }
    if (Status status = GetPick(args, 1, pick)) {
        return status;
    }
    return EachEntry(value, out, [&](std::string_view text) { return std::string(Cut(text, pick, side)); });
}

// @Middle and @MiddleBack: from a place in the text (a number of characters from its start,
// or for @MiddleBack from its end; or where a text searched for stands, its first occurrence
// for @Middle, its last for @MiddleBack), a number of characters onward (backward when the
// number is negative), or up to the next occurrence of an end text.
std::string_view Middle(std::string_view text, const Pick& from, const Pick& length, bool back) {
    std::size_t begin = 0;  // where a backward count ends
    std::size_t after = 0;  // where an onward count or the search for the end text starts
    if (from.isText) {
        begin = back ? FindLast(text, from.text) : FindFirst(text, from.text);
        if (begin == npos) {
            return {};
        }
        after = begin + from.text.size();
    } else {
        std::size_t n = NonNegative(from.count);
        begin = after = back ? utf8::OffsetOfLast(text, n) : utf8::OffsetAfter(text, n);
    }
    if (length.isText) {
        std::string_view rest = text.substr(after);
        std::size_t end = FindFirst(rest, length.text);
        return end == npos ? std::string_view() : rest.substr(0, end);
    }
    if (length.count >= 0) {
        std::string_view rest = text.substr(after);
        return rest.substr(0, utf8::OffsetAfter(rest, NonNegative(length.count)));
    }
    std::string_view before = text.substr(0, begin);
    return before.substr(utf8::OffsetOfLast(before, NonNegative(-length.count)));
}

Status MiddleFunction(const Args& args, bool back, Value& out) {
    Value value;
    Pick from;
    Pick length;
    if (Status status = args.Texts(0, value)) {
        return status;
    }
    if (Status status = GetPick(args, 1, from)) {
        return status;
    }
    if (Status status = GetPick(args, 2, length)) {
        return status;
    }
    return EachEntry(value, out, [&](std::string_view text) { return std::string(Middle(text, from, length, back)); });
}

// @Word(text; separator; n): the n-th of the words the separator (the whole text, not each
// of its characters) divides the text into, counted from the end when n is negative; ""
// past the last word and for 0. Two separators side by side hold an empty word.
std::string_view Word(std::string_view text, std::string_view separator, long long n) {
    std::vector<std::string_view> words;
    if (separator.empty()) {
        words.push_back(text);
    } else {
        for (std::size_t start = 0;;) {
            std::size_t at = text.find(separator, start);
            words.push_back(text.substr(start, at == npos ? npos : at - start));
            if (at == npos) {
                break;
            }
            start = at + separator.size();
        }
    }
    auto count = static_cast<long long>(words.size());
    if (n == 0 || n > count || -n > count) {
        return {};
    }
    return words[static_cast<std::size_t>(n > 0 ? n - 1 : count + n)];
}

Status WordFunction(const Args& args, Value& out) {
    Value value;
    std::string separator;
    if (Status status = args.Texts(0, value)) {
        return status;
    }
    if (Status status = args.FirstText(1, separator)) {
        return status;
    }
    Pick number;
    if (Status status = GetPick(args, 2, number)) {
        return status;
    }
    if (number.isText) {
        return ERR_FORMULA_TYPE;
    }
    return EachEntry(value, out,
                     [&](std::string_view text) { return std::string(Word(text, separator, number.count)); });
}

// The three text lists of @ReplaceSubstring and @Replace.
Status SourceFromAndTo(const Args& args, Value& source, Value& from, Value& to) {
    if (Status status = args.Texts(0, source)) {
        return status;
    }
    if (Status status = args.Texts(1, from)) {
        return status;
    }
    return args.Texts(2, to);
}

// @ReplaceSubstring(texts; from; to): every occurrence of each from text replaced by the to
// text at its place in the list, or by the last to text when the to list is shorter. One
// pass from left to right: at each place the first from text (in list order) that stands
// there is replaced, and what was put in is not searched again.
Status ReplaceSubstring(const Args& args, Value& out) {
    Value source;
    Value from;
    Value to;
    if (Status status = SourceFromAndTo(args, source, from, to)) {
        return status;
    }
    auto replacement = [&](std::size_t i) -> std::string_view {
        if (to.texts.empty()) {
            return {};
        }
        return to.texts[std::min(i, to.texts.size() - 1)];
    };
    bool tooLarge = false;
    Status status = EachEntry(source, out, [&](std::string_view text) {
        std::string result;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t found = npos;
            for (std::size_t i = 0; i < from.texts.size() && found == npos; ++i) {
                const std::string& part = from.texts[i];
                if (!part.empty() && text.compare(at, part.size(), part) == 0) {
                    found = i;
                }
            }
            if (found == npos) {
                std::size_t size = utf8::CharSize(text, at);  // whole characters only
                result.append(text.substr(at, size));
                at += size;
            } else {
                result.append(replacement(found));
                at += from.texts[found].size();
            }
            if (result.size() > kMaxTextBytes) {
                tooLarge = true;
                return std::string();
            }
        }
        return result;
    });
    return tooLarge ? Status{ERR_FORMULA_TOO_LARGE} : status;
}

// @Replace(list; from; to): each entry equal to a from entry (exactly, case counts) becomes
// the to entry at its place, or "" when the to list is shorter; other entries stay.
Status Replace(const Args& args, Value& out) {
    Value source;
    Value from;
    Value to;
    if (Status status = SourceFromAndTo(args, source, from, to)) {
        return status;
    }
    return EachEntry(source, out, [&](std::string_view text) {
        for (std::size_t i = 0; i < from.texts.size(); ++i) {
            if (from.texts[i] == text) {
                return i < to.texts.size() ? to.texts[i] : std::string();
            }
        }
        return std::string(text);
    });
}

Status Length(const Args& args, Value& out) {
    Value value;
    if (Status status = args.Texts(0, value)) {
        return status;
    }
    std::vector<double> lengths;
    lengths.reserve(value.texts.size());
    for (const std::string& text : value.texts) {
        lengths.push_back(static_cast<double>(utf8::CountChars(text)));
    }
    return SetNumbers(out, std::move(lengths));
}

// @Explode(text; separators; keepEmpty): split at each character of the separators.
Status Explode(const Args& args, Value& out) {
    Value value;
    if (Status status = args.Texts(0, value)) {
        return status;
    }
    std::string separators = " ,;";
    if (args.node.children.size() > 1) {
        if (Status status = args.FirstText(1, separators)) {
            return status;
        }
    }
    bool keepEmpty = false;
    if (args.node.children.size() > 2) {
        Value flag;
        if (Status status = args.Get(2, flag)) {
            return status;
        }
        if (KindOf(flag) != Kind::Number) {
            return ERR_FORMULA_TYPE;
        }
        if (flag.numbers.empty()) {
            return ERR_FORMULA_ARGUMENT_VALUE;
        }
        keepEmpty = flag.numbers.front() != 0;
    }
    // The separator characters, each whole.
    std::vector<std::string_view> marks;
    for (std::size_t at = 0; at < separators.size();) {
        std::size_t size = utf8::CharSize(separators, at);
        marks.push_back(std::string_view(separators).substr(at, size));
        at += size;
    }
    std::vector<std::string> parts;
    for (const std::string& entry : value.texts) {
        std::string_view text = entry;
        std::size_t start = 0;
        for (std::size_t at = 0; at <= text.size();) {
            std::size_t size = at < text.size() ? utf8::CharSize(text, at) : 0;
            bool split =
                at == text.size() || std::find(marks.begin(), marks.end(), text.substr(at, size)) != marks.end();
            if (split) {
                if (keepEmpty || at > start) {
                    parts.emplace_back(text.substr(start, at - start));
                }
                start = at + size;
            }
            if (size == 0) {
                break;
            }
            at += size;
        }
        if (parts.size() > kMaxEntries) {
            return ERR_FORMULA_TOO_LARGE;
        }
    }
    if (parts.empty()) {
        parts.emplace_back();
    }
    return SetTexts(out, std::move(parts));
}

}  // namespace

bool IsTextFunction(uint8_t id) {
    switch (id) {
        case FN_UPPER_CASE:
        case FN_LOWER_CASE:
        case FN_PROPER_CASE:
        case FN_LEFT:
        case FN_RIGHT:
        case FN_LENGTH:
        case FN_EXPLODE:
        case FN_MIDDLE:
        case FN_MIDDLE_BACK:
        case FN_LEFT_BACK:
        case FN_RIGHT_BACK:
        case FN_WORD:
        case FN_REPLACE_SUBSTRING:
        case FN_REPLACE:
        case FN_NAME: return true;
        default: return false;
    }
}

Status CallTextFunction(Evaluator& evaluator, const Node& call, Value& out) {
    Args args{evaluator, call};
    switch (call.function) {
        case FN_UPPER_CASE: return EachEntry(args, out, utf8::UpperCase);
        case FN_LOWER_CASE: return EachEntry(args, out, utf8::LowerCase);
        case FN_PROPER_CASE: return EachEntry(args, out, utf8::ProperCase);
        case FN_LEFT: return LeftOrRight(args, Side::Left, out);
        case FN_RIGHT: return LeftOrRight(args, Side::Right, out);
        case FN_LEFT_BACK: return LeftOrRight(args, Side::LeftBack, out);
        case FN_RIGHT_BACK: return LeftOrRight(args, Side::RightBack, out);
        case FN_LENGTH: return Length(args, out);
        case FN_EXPLODE: return Explode(args, out);
        case FN_MIDDLE: return MiddleFunction(args, false, out);
        case FN_MIDDLE_BACK: return MiddleFunction(args, true, out);
        case FN_WORD: return WordFunction(args, out);
        case FN_REPLACE_SUBSTRING: return ReplaceSubstring(args, out);
        case FN_REPLACE: return Replace(args, out);
        case FN_NAME: return NameFunction(evaluator, call, out);
        default: return ERR_FORMULA_CORRUPT;
    }
}

}  // namespace notescore::formula
