// Operators. Binary operators work pairwise on lists; when one list is shorter its last
// entry is repeated, and an empty operand gives an empty result. A permuted operator pairs
// every entry of the left list with every entry of the right (permuted_ops.cpp). Comparisons give one
// number: 1 when any pair satisfies them. Number ranges of an item take part only when the
// value passes through unchanged; operators use the list entries.
#include "evaluator.h"

#include <algorithm>
#include <deque>
#include <new>

#include "notescore/status.h"
#include "notescore/timedate.h"
#include "time_math.h"
#include "value_ops.h"

namespace notescore::formula {
namespace {

// Runs a program's statements against one note, or against none, and yields the value of the last
// statement that is not a remark. Evaluate builds an Evaluator, Run passes each statement to Eval,
// and Eval recurses through the tree, giving operand values to Unary, Binary or CallFunction.
// Binary chooses the operation by the kinds of its operands, and the list helpers then work entry
// by entry. The first nonzero status stops the work and travels up unchanged in meaning. Operand
// values live in one static pool indexed by g_depth, so two threads must not evaluate at once.
std::size_t PairCount(std::size_t a, std::size_t b) {
    return (a == 0 || b == 0) ? 0 : std::max(a, b);
}

// Repeats the last entry of the shorter list. For 1:2:3 + 10:20 there are 3 pairs, and At(2, 2) is
// 1, so the sums are 11:22:23. n must not be 0; PairCount ensures this by giving no pairs when
// either list is empty.
std::size_t At(std::size_t i, std::size_t n) {
    return i < n ? i : n - 1;
}

Status Concatenate(const Value& a, const Value& b, Value& out) {
    Kind kind = KindOf(a);
    if (kind != KindOf(b) || kind == Kind::Other) {
        return ERR_FORMULA_TYPE;
    }
    // Checked before anything is copied, so an oversized list is refused without being built.
    if (EntryCount(a) + EntryCount(b) > kMaxEntries) {
        return ERR_FORMULA_TOO_LARGE;
    }
    switch (kind) {
        case Kind::Text: {
            std::vector<std::string> texts = a.texts;
            texts.insert(texts.end(), b.texts.begin(), b.texts.end());
            return SetTexts(out, std::move(texts));
        }
        case Kind::Number: {
            std::vector<double> numbers = a.numbers;
            numbers.insert(numbers.end(), b.numbers.begin(), b.numbers.end());
            return SetNumbers(out, std::move(numbers));
        }
        // Kind::Other was refused above, which leaves the times.
        default: {
            std::vector<TimeDate> times = a.times;
            times.insert(times.end(), b.times.begin(), b.times.end());
            return SetTimes(out, std::move(times));
        }
    }
}

Status NumberPair(Op op, double x, double y, double& result) {
    switch (op) {
        case Op::Add: result = x + y; return 0;
        case Op::Subtract: result = x - y; return 0;
        case Op::Multiply: result = x * y; return 0;
        case Op::Divide:
            // Covers negative zero as well. Without this test the division would quietly give an
            // infinity or a NaN instead of an error.
            if (y == 0) {
                return ERR_FORMULA_DIVISION_BY_ZERO;
            }
            result = x / y;
            return 0;
        // Any number other than 0 counts as true, and the result is exactly 1 or 0.
        case Op::And: result = (x != 0 && y != 0) ? 1 : 0; return 0;
        case Op::Or: result = (x != 0 || y != 0) ? 1 : 0; return 0;
        default: return ERR_FORMULA_TYPE;
    }
}

Status NumberPairs(Op op, const Value& a, const Value& b, Value& out) {
    std::size_t n = PairCount(a.numbers.size(), b.numbers.size());
    // The count is the longer length, so 1 means that both lists have exactly one entry and index
    // 0 exists in each.
    if (n == 1) {  // two single numbers: no list to build
        double result = 0;
        if (Status status = NumberPair(op, a.numbers[0], b.numbers[0], result)) {
            return status;
        }
        return SetNumber(out, result);
    }
    // Stays empty when either operand is empty. One failing pair fails the whole operation, so out
    // never receives a partly computed list.
    std::vector<double> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (Status status =
                NumberPair(op, a.numbers[At(i, a.numbers.size())], b.numbers[At(i, b.numbers.size())], result[i])) {
            return status;
        }
    }
    return SetNumbers(out, std::move(result));
}

Status TextPlus(const Value& a, const Value& b, Value& out) {
    std::size_t n = PairCount(a.texts.size(), b.texts.size());
    if (n == 1) {  // two single texts, joined in out's own buffer
        const std::string& x = a.texts[0];
        const std::string& y = b.texts[0];
        if (x.size() + y.size() > kMaxTextBytes) {
            return ERR_FORMULA_TOO_LARGE;
        }
        // out must be neither a nor b: writing x into it first would destroy y before the append.
        // Eval keeps to this by taking operands from a deeper level than the value it fills.
        AssignText(out, x);
        out.texts[0].append(y);
        return 0;
    }
    std::vector<std::string> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& x = a.texts[At(i, a.texts.size())];
        const std::string& y = b.texts[At(i, b.texts.size())];
        if (x.size() + y.size() > kMaxTextBytes) {
            return ERR_FORMULA_TOO_LARGE;
        }
        result[i] = x + y;
    }
    return SetTexts(out, std::move(result));
}

// time + seconds, seconds + time, time - seconds.
Status TimeShift(const Value& times, const Value& seconds, double sign, Value& out) {
    std::size_t n = PairCount(times.times.size(), seconds.numbers.size());
    std::vector<TimeDate> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The sign lets one function serve both directions: time - 90 adds -90 seconds. A single
        // shift that AddSeconds refuses fails the whole list.
        if (!AddSeconds(times.times[At(i, times.times.size())], sign * seconds.numbers[At(i, seconds.numbers.size())],
                        result[i])) {
            return ERR_FORMULA_ARGUMENT_VALUE;
        }
    }
    return SetTimes(out, std::move(result));
}

Status TimeDifference(const Value& a, const Value& b, Value& out) {
    std::size_t n = PairCount(a.times.size(), b.times.size());
    std::vector<double> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A pair of times that cannot be subtracted is reported as a type error, not as a bad
        // value.
        if (!DifferenceSeconds(a.times[At(i, a.times.size())], b.times[At(i, b.times.size())], result[i])) {
            return ERR_FORMULA_TYPE;
        }
    }
    return SetNumbers(out, std::move(result));
}

// Compares entries at matching positions, not all combinations: 1:2 = 2:1 is false, as neither 1
// with 2 nor 2 with 1 is equal. With an empty list there are no pairs and the answer is false,
// even for !=.
template <typename T, typename Compare>
bool AnyPair(const std::vector<T>& a, const std::vector<T>& b, Compare compare) {
    std::size_t n = PairCount(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (compare(a[At(i, a.size())], b[At(i, b.size())])) {
            return true;
        }
    }
    return false;
}

// order is negative, zero or positive, as a three-way comparison gives it. The default stands for
// >=, the one comparison left.
bool Satisfies(Op op, int order) {
    switch (op) {
        case Op::Equal: return order == 0;
        case Op::NotEqual: return order != 0;
        case Op::Less: return order < 0;
        case Op::Greater: return order > 0;
        case Op::LessEqual: return order <= 0;
        default: return order >= 0;
    }
}

// Because one matching pair is enough, = and != can both hold: 1:2 against 1:3 satisfies the first
// by 1 and 1, the second by 2 and 3.
Status Compare(Op op, const Value& a, const Value& b, Value& out) {
    Kind kind = KindOf(a);
    if (kind != KindOf(b) || kind == Kind::Other) {
        return ERR_FORMULA_TYPE;
    }
    bool any = false;
    switch (kind) {
        case Kind::Text:
            // Texts are compared byte by byte, so case matters and "B" sorts before "a".
            any = AnyPair(a.texts, b.texts,
                          [op](const std::string& x, const std::string& y) { return Satisfies(op, x.compare(y)); });
            break;
        case Kind::Number:
            any = AnyPair(a.numbers, b.numbers,
                          [op](double x, double y) { return Satisfies(op, x < y ? -1 : (x > y ? 1 : 0)); });
            break;
        default:
            // Both lists are checked in full before any comparison. An invalid time therefore
            // gives an error even if an earlier pair would already have matched.
            for (const auto* list : {&a.times, &b.times}) {
                for (const TimeDate& t : *list) {
                    if (!IsValidTimeDate(t)) {
                        return ERR_FORMULA_ARGUMENT_VALUE;
                    }
                }
            }
            any = AnyPair(a.times, b.times,
                          [op](const TimeDate& x, const TimeDate& y) { return Satisfies(op, CompareTimeDate(x, y)); });
            break;
    }
    return SetNumber(out, any ? 1 : 0);
}

Status Binary(Op op, const Value& a, const Value& b, Value& out) {
    // The operands are first expanded into two lists that pair off one to one, then the matching
    // pairwise operator runs on them: 1:2 *+ 10:20 yields four sums. PairwiseOf must return an
    // operator that is not permuted, or this call would not end.
    if (IsPermuted(op)) {
        Value left;
        Value right;
        if (Status status = PermuteOperands(a, b, left, right)) {
            return status;
        }
        return Binary(PairwiseOf(op), left, right, out);
    }
    Kind ka = KindOf(a);
    Kind kb = KindOf(b);
    switch (op) {
        case Op::List: return Concatenate(a, b, out);
        case Op::Add:
            if (ka == Kind::Number && kb == Kind::Number) {
                return NumberPairs(op, a, b, out);
            }
            if (ka == Kind::Text && kb == Kind::Text) {
                return TextPlus(a, b, out);
            }
            if (ka == Kind::Time && kb == Kind::Number) {
                return TimeShift(a, b, 1, out);
            }
            // The operands change places because TimeShift takes the times first. Subtraction has
            // no such case: a number minus a time is a type error.
            if (ka == Kind::Number && kb == Kind::Time) {
                return TimeShift(b, a, 1, out);
            }
            return ERR_FORMULA_TYPE;
        case Op::Subtract:
            if (ka == Kind::Number && kb == Kind::Number) {
                return NumberPairs(op, a, b, out);
            }
            if (ka == Kind::Time && kb == Kind::Number) {
                return TimeShift(a, b, -1, out);
            }
            if (ka == Kind::Time && kb == Kind::Time) {
                return TimeDifference(a, b, out);
            }
            return ERR_FORMULA_TYPE;
        case Op::Multiply:
        case Op::Divide:
        case Op::And:
        case Op::Or:
            if (ka != Kind::Number || kb != Kind::Number) {
                return ERR_FORMULA_TYPE;
            }
            return NumberPairs(op, a, b, out);
        // The comparisons end up here; Compare itself refuses operands of different kinds.
        default: return Compare(op, a, b, out);
    }
}

// Works entry by entry and keeps the length: !(0:5) gives 1:0, and an empty list stays empty.
Status Unary(Op op, const Value& a, Value& out) {
    if (KindOf(a) != Kind::Number) {
        return ERR_FORMULA_TYPE;
    }
    if (a.numbers.size() == 1) {
        double x = a.numbers[0];
        return SetNumber(out, op == Op::Negate ? -x : (x == 0 ? 1 : 0));
    }
    std::vector<double> result;
    result.reserve(a.numbers.size());
    for (double x : a.numbers) {
        result.push_back(op == Op::Negate ? -x : (x == 0 ? 1 : 0));
    }
    return SetNumbers(out, std::move(result));
}

// Operands of the evaluation under way, two for each level of the tree: kept from one
// evaluation to the next, so that a cell reuses the buffers of the cells before it. A deque,
// so that the operands of outer levels stay where they are as deeper ones are added.
std::deque<Value>& Operands() {
    static std::deque<Value> operands;
    return operands;
}

// Adds empty values until the index exists; the pool never shrinks. The value returned may still
// hold what an earlier evaluation left in it, so it must be written before it is read.
Value& Operand(std::size_t index) {
    std::deque<Value>& operands = Operands();
    while (operands.size() <= index) {
        operands.emplace_back();
    }
    return operands[index];
}

// An operand holding a large list gives its buffers back rather than keep them.
void Trim(Value& value) {
    constexpr std::size_t kKeptEntries = 256;
    // Tests capacity, not size, since a short list may sit in a large buffer left by an earlier
    // one. The raw limit is in bytes, 64 * 256 = 16384.
    if (value.texts.capacity() > kKeptEntries || value.numbers.capacity() > kKeptEntries ||
        value.times.capacity() > kKeptEntries || value.raw.capacity() > 64 * kKeptEntries) {
        value = Value{};
    }
}

// Counts the levels of Eval under way.
class Level {
public:
    explicit Level(std::size_t& depth) : depth_(depth) { ++depth_; }
    // Also runs when an exception unwinds the tree. Otherwise g_depth would stay too high after a
    // failed allocation, and later evaluations would start further up the pool.
    ~Level() { --depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    std::size_t& depth_;
};

// Shared by all evaluators, not held in each, because the operand pool it indexes is shared too.
std::size_t g_depth = 0;

}  // namespace

// Each variable slot gets a value and a flag. The flag is what tells an unassigned variable from
// one assigned an empty value.
Evaluator::Evaluator(const Program& program, const detail::StoredNote* note)
    : program_(program), note_(note), variables_(program.variableCount), assigned_(program.variableCount, false) {}

Status Evaluator::Run(Value& result) {
    // The statements' values go to an operand of the level above every one the tree uses,
    // and reach result only when all went well.
    const std::size_t base = 2 * (g_depth + static_cast<std::size_t>(kMaxDepth) + 2);
    Value& value = Operand(base);
    // Also clears whatever the previous evaluation left in this operand.
    AssignText(value, "");  // the value of a formula of remarks alone
    for (uint32_t statement : program_.statements) {
        if (program_.nodes[statement].op == Op::Remark) {
            continue;  // a remark has no value: the statement before it keeps its own
        }
        // Every statement writes the same value, so the last one decides: x := 2; x * 3 gives 6,
        // the first statement mattering only for its assignment.
        if (Status status = Eval(statement, value)) {
            return status;
        }
    }
    // The swap hands over the buffers without copying. The pool gets the caller's old buffers in
    // return, which is why Trim comes after it.
    std::swap(result, value);
    Trim(value);
    return 0;
}

// Follows the same order as Reference: an assigned variable first, then an item of that name in
// the note. Unlike Reference, it tells a missing item from an empty one.
bool Evaluator::IsAvailable(const Node& reference) const {
    if (reference.op == Op::Variable && reference.slot < assigned_.size() && assigned_[reference.slot]) {
        return true;
    }
    return note_ != nullptr && note_->FindItem(reference.text) != nullptr;
}

Status Evaluator::Reference(const Node& node, Value& out) {
    if (node.op == Op::Variable && node.slot < variables_.size() && assigned_[node.slot]) {
        // A copy, so that the variable keeps its value for later references. A variable not yet
        // assigned falls through to the note's item of the same name.
        out = variables_[node.slot];
        return 0;
    }
    const detail::StoredItem* item = note_ == nullptr ? nullptr : note_->FindItem(node.text);
    if (item == nullptr) {
        AssignText(out, "");  // a missing item reads as empty text
        return 0;
    }
    // An item whose bytes are not exactly its type's layout (a raw value written so on
    // purpose) passes through as its bytes; operators and @functions refuse it.
    std::size_t used = 0;
    // Decoding may succeed and still leave bytes over, so the length used is compared too. If only
    // 4 of 5 bytes are used, the item becomes a raw value: the first two bytes are its type, the
    // other three its content.
    if (!DecodeValue(item->bytes.data(), item->bytes.size(), out, &used) || used != item->bytes.size()) {
        // Too short to hold even the two-byte type that ReadU16 takes below.
        if (item->bytes.size() < 2) {
            return ERR_BAD_VALUE;
        }
        out = Value::Raw(ReadU16(item->bytes.data()), std::vector<uint8_t>(item->bytes.begin() + 2, item->bytes.end()));
    }
    return 0;
}

// Fills out with the value of one subtree. After a failure out may hold anything, so callers must
// look at the status first.
Status Evaluator::Eval(uint32_t index, Value& out) {
    const Node& node = program_.nodes[index];
    switch (node.op) {
        case Op::Text: AssignText(out, node.text); return 0;
        case Op::Number: AssignNumber(out, node.number); return 0;
        case Op::Time: AssignTime(out, node.time); return 0;
        case Op::Item:
        case Op::Variable: return Reference(node, out);
        case Op::Assign: {
            if (Status status = Eval(node.children.front(), out)) {
                return status;
            }
            // Stored only once the right side has succeeded, so x := x + 1 still reads the old x.
            // out keeps the value as well, which gives the assignment a value of its own.
            variables_[node.slot] = out;
            assigned_[node.slot] = true;
            return 0;
        }
        case Op::Call: return Noted(index, CallFunction(*this, node, out));
        case Op::Remark: AssignText(out, ""); return 0;
        case Op::Negate:
        case Op::Not: {
            // Must come before Operand, which reads the raised depth: the outermost operator uses
            // operands 2 and 3, one nested in it 4 and 5. Without the step, a nested operator
            // would overwrite its parent's operands.
            Level level(g_depth);
            Value& operand = Operand(2 * g_depth);
            Status status = Eval(node.children.front(), operand);
            if (status == 0) {
                // Only this node's own operation goes through Noted with its index; an operand's
                // failure is passed up as it came.
                status = Noted(index, Unary(node.op, operand, out));
            }
            Trim(operand);
            return status;
        }
        default: {
            Level level(g_depth);
            Value& left = Operand(2 * g_depth);
            Value& right = Operand(2 * g_depth + 1);
            // The left side runs first, so an assignment in it is seen by the right. Both sides
            // run even for & and |: 0 & 1 / 0 fails with a division by zero.
            Status status = Eval(node.children[0], left);
            if (status == 0) {
                status = Eval(node.children[1], right);
            }
            if (status == 0) {
                status = Noted(index, Binary(node.op, left, right, out));
            }
            // Done on failure as well, and only after Binary has read both operands.
            Trim(left);
            Trim(right);
            return status;
        }
    }
}

// Turns a failed allocation anywhere in the tree into a status; other exceptions pass through. On
// any failure result keeps its former value, since Run swaps it in last.
Status Evaluate(const Program& program, const detail::StoredNote* note, Value& result) {
    try {
        Evaluator evaluator(program, note);
        return evaluator.Run(result);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

}  // namespace notescore::formula
