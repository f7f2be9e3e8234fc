// Internal: the @functions of text, which count and cut characters, never bytes
// (text_functions.cpp), and @Name with its keywords (name_function.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "evaluator.h"

namespace notescore::formula {

// Whether the function with this id is one of those below.
bool IsTextFunction(uint8_t id);
Status CallTextFunction(Evaluator& evaluator, const Node& call, Value& out);

// @Name(keyword; names): the part of each name the keyword picks.
Status NameFunction(Evaluator& evaluator, const Node& call, Value& out);
// The keyword as stored (its spelling in the list below) for one written in any case, or
// nullptr when @Name does not take it.
const char* FindNameKeyword(std::string_view written);
// The keywords @Name takes, for messages: "[Abbreviate], [CN], ...".
std::string NameKeywordList();

}  // namespace notescore::formula
