// Internal: runs a program against a note. The tree is walked recursively; its depth is
// bounded by kMaxDepth, so the walk is too.
#pragma once

#include <vector>

#include "note_model.h"
#include "notescore/status.h"
#include "notescore/value.h"
#include "program.h"

namespace notescore::formula {

// 0 and the value of the last statement, or the status of the first failure.
Status Evaluate(const Program& program, const detail::StoredNote* note, Value& result);

// The operator or @function call where an evaluation met a value of the wrong type.
struct TypeFailure {
    bool found = false;
    uint32_t node = 0;
};

class Evaluator {
public:
    Evaluator(const Program& program, const detail::StoredNote* note);

    // From now on the first node that fails with ERR_FORMULA_TYPE itself (not through an
    // operand) is recorded in failure, to tell the user why.
    void RecordTypeFailure(TypeFailure* failure) { failure_ = failure; }

    Status Run(Value& result);
    Status Eval(uint32_t index, Value& out);

    const Program& program() const { return program_; }
    const detail::StoredNote* note() const { return note_; }
    // Whether a name is available: an assigned temporary variable or an item of the note.
    bool IsAvailable(const Node& reference) const;

private:
    Status Reference(const Node& node, Value& out);
    Status Noted(uint32_t index, Status status) {
        if (status == ERR_FORMULA_TYPE && failure_ != nullptr && !failure_->found) {
            failure_->found = true;
            failure_->node = index;
        }
        return status;
    }

    const Program& program_;
    const detail::StoredNote* note_;
    std::vector<Value> variables_;
    std::vector<bool> assigned_;
    TypeFailure* failure_ = nullptr;
};

// Pairs every entry of a with every entry of b, a's entries outer: (1:2) and (10:20) give
// 1:1:2:2 and 10:20:10:20. ERR_FORMULA_TYPE for values without entries to pair,
// ERR_FORMULA_TOO_LARGE past the entries a list holds (permuted_ops.cpp).
Status PermuteOperands(const Value& a, const Value& b, Value& left, Value& right);

// The @function of a Call node (builtins.cpp). Arguments are evaluated through the
// evaluator, so @If evaluates only the branch it takes.
Status CallFunction(Evaluator& evaluator, const Node& call, Value& out);

}  // namespace notescore::formula
