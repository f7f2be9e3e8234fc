// The operands of a permuted operator: every pairing of the left list's entries with the
// right list's, so that the pairwise operator then works on every pair once.
#include <vector>

#include "evaluator.h"
#include "notescore/status.h"
#include "value_ops.h"

namespace notescore::formula {
namespace {

// Each entry `times` times in a row (outer), or the whole list `times` times (inner).
template <typename T>
std::vector<T> Spread(const std::vector<T>& list, std::size_t times, bool outer) {
    std::vector<T> result;
    result.reserve(list.size() * times);
    if (outer) {
        for (const T& entry : list) {
            result.insert(result.end(), times, entry);
        }
    } else {
        for (std::size_t i = 0; i < times; ++i) {
            result.insert(result.end(), list.begin(), list.end());
        }
    }
    return result;
}

Status SpreadValue(const Value& value, std::size_t times, bool outer, Value& out) {
    switch (KindOf(value)) {
        case Kind::Text: return SetTexts(out, Spread(value.texts, times, outer));
        case Kind::Number: return SetNumbers(out, Spread(value.numbers, times, outer));
        case Kind::Time: return SetTimes(out, Spread(value.times, times, outer));
        case Kind::Other: break;
    }
    return ERR_FORMULA_TYPE;
}

}  // namespace

Status PermuteOperands(const Value& a, const Value& b, Value& left, Value& right) {
    if (KindOf(a) == Kind::Other || KindOf(b) == Kind::Other) {
        return ERR_FORMULA_TYPE;
    }
    const std::size_t na = EntryCount(a);
    const std::size_t nb = EntryCount(b);
    if (na != 0 && nb > kMaxEntries / na) {
        return ERR_FORMULA_TOO_LARGE;
    }
    if (Status status = SpreadValue(a, nb, true, left)) {
        return status;
    }
    return SpreadValue(b, na, false, right);
}

}  // namespace notescore::formula
