// Internal: the catalogue of @functions the formula language knows. The id is stored in
// compiled formulas, so ids never change; the name is the canonical spelling.
#pragma once

#include <cstdint>
#include <string_view>

namespace notescore::formula {

enum class ArgRule : uint8_t {
    Range,        // minArgs to maxArgs
    OddAtLeast3,  // @If: condition/value pairs and a final else
    DateForms,    // @Date: 1, 3 or 6
    ItemName,     // exactly one argument, a bare name
    NameKeyword,  // @Name: a keyword such as [CN], then one argument
};

constexpr uint8_t kAnyCount = 255;

enum FunctionId : uint8_t {
    FN_IF = 1,
    FN_TEXT,
    FN_TEXT_TO_NUMBER,
    FN_SUM,
    FN_ELEMENTS,
    FN_SUBSET,
    FN_IMPLODE,
    FN_EXPLODE,
    FN_UPPER_CASE,
    FN_LOWER_CASE,
    FN_PROPER_CASE,
    FN_TRIM,
    FN_LEFT,
    FN_RIGHT,
    FN_LENGTH,
    FN_CONTAINS,
    FN_BEGINS,
    FN_ENDS,
    FN_IS_AVAILABLE,
    FN_CREATED,
    FN_MODIFIED,
    FN_NOTE_ID,
    FN_NOW,
    FN_TODAY,
    FN_DATE,
    FN_YEAR,
    FN_MONTH,
    FN_DAY,
    FN_ADJUST,
    FN_ABS,
    FN_ROUND,
    FN_MAX,
    FN_MIN,
    FN_UNIQUE,
    FN_NEW_LINE,
    FN_TRUE,
    FN_FALSE,
    FN_COUNT_PLUS_ONE
};

// Numbers, times and lists (number_time_builtins.cpp, list_builtins.cpp), from 64 on.
enum NumberTimeListFunctionId : uint8_t {
    FN_INTEGER = 64,
    FN_MODULO,
    FN_WEEKDAY,
    FN_HOUR,
    FN_MINUTE,
    FN_SECOND,
    FN_IS_MEMBER,
    FN_IS_NOT_MEMBER,
    FN_SELECT,
};

// The text functions added later (text_functions.cpp), from 96 on.
enum TextFunctionId : uint8_t {
    FN_MIDDLE = 96,
    FN_MIDDLE_BACK,
    FN_LEFT_BACK,
    FN_RIGHT_BACK,
    FN_WORD,
    FN_REPLACE_SUBSTRING,
    FN_REPLACE,
    FN_NAME,
};

struct FunctionInfo {
    uint8_t id;
    const char* name;  // canonical spelling, with the "@"
    ArgRule rule;
    uint8_t minArgs;
    uint8_t maxArgs;
};

// By name, "@" included, case-insensitive; nullptr when unknown.
const FunctionInfo* FindFunction(std::string_view name);
// By id; nullptr when no function has it.
const FunctionInfo* FunctionById(uint8_t id);
// Whether count arguments suit the function.
bool ArgumentCountFits(const FunctionInfo& info, std::size_t count);

}  // namespace notescore::formula
