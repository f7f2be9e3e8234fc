// The table of @functions, by name and by id.
#include "functions.h"

#include <cstddef>

namespace notescore::formula {
namespace {

// Answers which @function a name or a stored id means and whether a number of arguments suits it.
// Both lookups scan this one table from the top and return a pointer into it, which stays valid
// for the whole run and is not the caller's to free. The argument check then works from the entry
// a lookup returned, so a new function needs a row here before it can be found either way.
constexpr FunctionInfo kFunctions[] = {
    {FN_IF, "@If", ArgRule::OddAtLeast3, 3, kAnyCount},
    {FN_TEXT, "@Text", ArgRule::Range, 1, 2},
    {FN_TEXT_TO_NUMBER, "@TextToNumber", ArgRule::Range, 1, 1},
    {FN_SUM, "@Sum", ArgRule::Range, 1, kAnyCount},
    {FN_ELEMENTS, "@Elements", ArgRule::Range, 1, 1},
    {FN_SUBSET, "@Subset", ArgRule::Range, 2, 2},
    {FN_IMPLODE, "@Implode", ArgRule::Range, 1, 2},
    {FN_EXPLODE, "@Explode", ArgRule::Range, 1, 3},
    {FN_UPPER_CASE, "@UpperCase", ArgRule::Range, 1, 1},
    {FN_LOWER_CASE, "@LowerCase", ArgRule::Range, 1, 1},
    {FN_PROPER_CASE, "@ProperCase", ArgRule::Range, 1, 1},
    {FN_TRIM, "@Trim", ArgRule::Range, 1, 1},
    {FN_LEFT, "@Left", ArgRule::Range, 2, 2},
    {FN_RIGHT, "@Right", ArgRule::Range, 2, 2},
    {FN_LENGTH, "@Length", ArgRule::Range, 1, 1},
    {FN_CONTAINS, "@Contains", ArgRule::Range, 2, 2},
    {FN_BEGINS, "@Begins", ArgRule::Range, 2, 2},
    {FN_ENDS, "@Ends", ArgRule::Range, 2, 2},
    {FN_IS_AVAILABLE, "@IsAvailable", ArgRule::ItemName, 1, 1},
    {FN_CREATED, "@Created", ArgRule::Range, 0, 0},
    {FN_MODIFIED, "@Modified", ArgRule::Range, 0, 0},
    {FN_NOTE_ID, "@NoteID", ArgRule::Range, 0, 0},
    {FN_NOW, "@Now", ArgRule::Range, 0, 0},
    {FN_TODAY, "@Today", ArgRule::Range, 0, 0},
    {FN_DATE, "@Date", ArgRule::DateForms, 1, 6},
    {FN_YEAR, "@Year", ArgRule::Range, 1, 1},
    {FN_MONTH, "@Month", ArgRule::Range, 1, 1},
    {FN_DAY, "@Day", ArgRule::Range, 1, 1},
    {FN_ADJUST, "@Adjust", ArgRule::Range, 7, 7},
    {FN_ABS, "@Abs", ArgRule::Range, 1, 1},
    {FN_ROUND, "@Round", ArgRule::Range, 1, 2},
    {FN_MAX, "@Max", ArgRule::Range, 1, kAnyCount},
    {FN_MIN, "@Min", ArgRule::Range, 1, kAnyCount},
    {FN_UNIQUE, "@Unique", ArgRule::Range, 1, 1},
    {FN_NEW_LINE, "@NewLine", ArgRule::Range, 0, 0},
    {FN_TRUE, "@True", ArgRule::Range, 0, 0},
    {FN_FALSE, "@False", ArgRule::Range, 0, 0},
    {FN_INTEGER, "@Integer", ArgRule::Range, 1, 1},
    {FN_MODULO, "@Modulo", ArgRule::Range, 2, 2},
    {FN_WEEKDAY, "@Weekday", ArgRule::Range, 1, 1},
    {FN_HOUR, "@Hour", ArgRule::Range, 1, 1},
    {FN_MINUTE, "@Minute", ArgRule::Range, 1, 1},
    {FN_SECOND, "@Second", ArgRule::Range, 1, 1},
    {FN_IS_MEMBER, "@IsMember", ArgRule::Range, 2, 2},
    {FN_IS_NOT_MEMBER, "@IsNotMember", ArgRule::Range, 2, 2},
    {FN_SELECT, "@Select", ArgRule::Range, 2, kAnyCount},
    {FN_MIDDLE, "@Middle", ArgRule::Range, 3, 3},
    {FN_MIDDLE_BACK, "@MiddleBack", ArgRule::Range, 3, 3},
    {FN_LEFT_BACK, "@LeftBack", ArgRule::Range, 2, 2},
    {FN_RIGHT_BACK, "@RightBack", ArgRule::Range, 2, 2},
    {FN_WORD, "@Word", ArgRule::Range, 3, 3},
    {FN_REPLACE_SUBSTRING, "@ReplaceSubstring", ArgRule::Range, 3, 3},
    {FN_REPLACE, "@Replace", ArgRule::Range, 3, 3},
    {FN_NAME, "@Name", ArgRule::NameKeyword, 2, 2},
};

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// a carries its own length while b ends at its NUL, so b's end is tested before its character is
// compared, which keeps i from running past it. The final test refuses a mere prefix: "@Le" stops
// at the "f" of "@Left".
bool SameName(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return b[i] == '\0';
}

}  // namespace

const FunctionInfo* FindFunction(std::string_view name) {
    for (const FunctionInfo& info : kFunctions) {
        if (SameName(name, info.name)) {
            return &info;
        }
    }
    return nullptr;
}

const FunctionInfo* FunctionById(uint8_t id) {
    // The id cannot serve as an index: rows start at id 1 and the numbering has gaps, with nothing
    // between 37 and 64 or between 72 and 96. An id from a gap gives nullptr.
    for (const FunctionInfo& info : kFunctions) {
        if (info.id == id) {
            return &info;
        }
    }
    return nullptr;
}

bool ArgumentCountFits(const FunctionInfo& info, std::size_t count) {
    switch (info.rule) {
        // Conditions and values come in pairs and the final else makes the count odd: 3 and 5 fit,
        // 4 does not.
        case ArgRule::OddAtLeast3: return count >= 3 && count % 2 == 1 && count <= kAnyCount;
        // The row's 1 and 6 are only the outer limits and are not consulted here; 2, 4 and 5 lie
        // between them and are refused.
        case ArgRule::DateForms: return count == 1 || count == 3 || count == 6;
        case ArgRule::ItemName: return count == 1;
        case ArgRule::NameKeyword: return count == 2;
        case ArgRule::Range: break;
    }
    // kAnyCount still caps the count at 255: @Sum takes 1 to 255 arguments, @Round 1 or 2, @Now
    // none. count is compared at its full width, so 256 is refused instead of wrapping to 0.
    return count >= info.minArgs && (info.maxArgs == kAnyCount ? count <= kAnyCount : count <= info.maxArgs);
}

}  // namespace notescore::formula
