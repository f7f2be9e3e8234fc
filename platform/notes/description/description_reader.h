// Internal: the JSON reader as the description's readers use it, with the reads every part
// of a description shares (texts, flags, integers, IDs, times, named codes), each refusing
// a wrong value with its error text at the value's place. Every error throws JsonFailure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "json_reader.h"
#include "notes_types.h"

namespace notescore::detail {

// A member name as a view, so that comparing it with a literal compares lengths first.
inline std::string_view Key(const std::string& key) {
    return key;
}

inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

class DescriptionReader {
public:
    explicit DescriptionReader(std::string_view text) : json(text) {}
    DescriptionReader(std::FILE* file, std::size_t chunk) : json(file, chunk) {}

    JsonReader json;

    [[noreturn]] void Fail(const TextPos& pos, std::string message) { json.Fail(pos, std::move(message)); }
    [[noreturn]] void UnknownMember(const TextPos& pos, const std::string& key, const char* where, const char* known);
    // Refuses a value of another kind than `want`, naming it as `what`.
    void ExpectKind(JsonKind want, const char* what);

    std::string ReadText(const char* what);
    // The filter reads names, titles and formulas as C strings: a NUL would cut them short
    // (a column of item "A\u0000B" would show item "A"). Refused where the \u0000 stands.
    void RefuseNul(const char* what);
    std::string ReadNulFreeText(const char* what);
    bool ReadFlag(const char* what);
    // An integer within [low, high], as a JSON number or a "0x..." / decimal string.
    uint64_t ReadInteger(const char* what, uint64_t low, uint64_t high);
    uint32_t ReadId(const char* what) { return static_cast<uint32_t>(ReadInteger(what, 0, 0xFFFFFFFFu)); }
    TimeDate ReadTime(const char* what);
    double ReadNumberValue(const char* what);

    struct Name {
        const char* name;
        uint8_t code;
    };
    // A code as a number, or as one of `names`.
    uint8_t ReadNamedCode(const char* what, std::initializer_list<Name> names);
};

}  // namespace notescore::detail
