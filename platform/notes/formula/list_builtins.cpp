// @IsMember, @IsNotMember and @Select. Membership compares entries of one kind exactly (text
// byte for byte, so case counts); @Select works out only the value it picks, as @If does.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "builtin_families.h"
#include "functions.h"
#include "notescore/status.h"

namespace notescore::formula {
namespace {

// How many entries of `values` the list holds, both seen through the same key: a hash set
// of the list's keys, so that two long lists take linear time.
template <typename T, typename Key>
std::size_t Held(const std::vector<T>& values, const std::vector<T>& list, Key key) {
    using K = decltype(key(list.front()));
    std::unordered_set<K> keys;
    keys.reserve(list.size());
    for (const T& entry : list) {
        keys.insert(key(entry));
    }
    std::size_t held = 0;
    for (const T& value : values) {
        held += keys.count(key(value));
    }
    return held;
}

// @IsMember: 1 when every entry of the first argument is in the list. @IsNotMember: 1 when
// none is.
Status Membership(Evaluator& evaluator, const Node& call, bool member, Value& out) {
    Value values;
    Value list;
    if (Status status = evaluator.Eval(call.children[0], values)) {
        return status;
    }
    if (Status status = evaluator.Eval(call.children[1], list)) {
        return status;
    }
    const Kind kind = KindOf(values);
    if (kind != KindOf(list) || kind == Kind::Other) {
        return ERR_FORMULA_TYPE;
    }
    std::size_t held = 0;
    switch (kind) {
        case Kind::Text:
            held = Held(values.texts, list.texts, [](const std::string& t) { return std::string_view(t); });
            break;
        case Kind::Number:
            held = Held(values.numbers, list.numbers, [](double d) { return d == 0 ? 0.0 : d; });  // -0 is 0
            break;
        default:
            held = Held(values.times, list.times,
                        [](const TimeDate& t) { return (static_cast<uint64_t>(t.innards[1]) << 32) | t.innards[0]; });
            break;
    }
    const bool yes = member ? held == EntryCount(values) : held == 0;
    return SetNumber(out, yes ? 1 : 0);
}

// @Select(n; v1; ...; vk): vn; the last value when n is past the end; n is taken to its
// whole part and must be at least 1.
Status Select(Evaluator& evaluator, const Node& call, Value& out) {
    Value which;
    if (Status status = ArgumentOf(evaluator, call, 0, Kind::Number, which)) {
        return status;
    }
    if (which.numbers.empty()) {
        return ERR_FORMULA_ARGUMENT_VALUE;
    }
    const double n = std::trunc(which.numbers.front());
    if (!(n >= 1)) {
        return ERR_FORMULA_ARGUMENT_VALUE;
    }
    const std::size_t values = call.children.size() - 1;
    const std::size_t pick = n > static_cast<double>(values) ? values : static_cast<std::size_t>(n);
    return evaluator.Eval(call.children[pick], out);
}

}  // namespace

Status CallListFunction(Evaluator& evaluator, const Node& call, Value& out) {
    switch (call.function) {
        case FN_IS_MEMBER: return Membership(evaluator, call, true, out);
        case FN_IS_NOT_MEMBER: return Membership(evaluator, call, false, out);
        case FN_SELECT: return Select(evaluator, call, out);
        default: return ERR_FORMULA_CORRUPT;
    }
}

}  // namespace notescore::formula
