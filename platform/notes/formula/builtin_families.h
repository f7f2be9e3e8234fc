// Internal: the @functions kept apart from builtins.cpp, a family to a file. builtins.cpp
// hands every id it does not know to CallNumberTimeFunction, which hands its unknown ids to
// CallListFunction; an id none of them knows is a damaged formula.
#pragma once

#include <cstddef>

#include "evaluator.h"
#include "value_ops.h"

namespace notescore::formula {

// @Integer, @Modulo, @Weekday, @Hour, @Minute, @Second (number_time_builtins.cpp).
Status CallNumberTimeFunction(Evaluator& evaluator, const Node& call, Value& out);
// @IsMember, @IsNotMember, @Select (list_builtins.cpp).
Status CallListFunction(Evaluator& evaluator, const Node& call, Value& out);
// @Text(value; codes) (formatted_text.cpp).
Status FormattedText(Evaluator& evaluator, const Node& call, Value& out);

// Argument i of a call, which must be of the kind given.
inline Status ArgumentOf(Evaluator& evaluator, const Node& call, std::size_t i, Kind kind, Value& out) {
    if (Status status = evaluator.Eval(call.children[i], out)) {
        return status;
    }
    return KindOf(out) == kind ? 0 : ERR_FORMULA_TYPE;
}

}  // namespace notescore::formula
