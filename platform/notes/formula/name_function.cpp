// @Name(keyword; names): parts of hierarchical user names. A name is canonical when its parts
// carry labels ("CN=Jane Doe/OU=Sales/O=Acme/C=US") and abbreviated when they do not
// ("Jane Doe/Sales/Acme"): there the first part is the common name, the last the
// organization and those between the units, nearest the common name first; an abbreviated
// name tells no country. A name without "/" and labels is a common name alone. Labels are
// read in any case; what a keyword picks is "" when the name does not hold it.
#include <array>
#include <string_view>
#include <vector>

#include "text_functions.h"
#include "utf8_text.h"
#include "value_ops.h"

namespace notescore::formula {
namespace {

enum class Keyword { Abbreviate, CN, O, OU1, OU2, OU3, OU4, C, G, I, S, Q, A, P };

struct KeywordInfo {
    Keyword keyword;
    const char* spelling;
    const char* label;  // the label of the part it picks in a canonical name
};

constexpr std::array<KeywordInfo, 14> kKeywords = {{
    {Keyword::Abbreviate, "Abbreviate", ""},
    {Keyword::CN, "CN", "CN"},
    {Keyword::O, "O", "O"},
    {Keyword::OU1, "OU1", "OU"},
    {Keyword::OU2, "OU2", "OU"},
    {Keyword::OU3, "OU3", "OU"},
    {Keyword::OU4, "OU4", "OU"},
    {Keyword::C, "C", "C"},
    {Keyword::G, "G", "G"},
    {Keyword::I, "I", "I"},
    {Keyword::S, "S", "S"},
    {Keyword::Q, "Q", "Q"},
    {Keyword::A, "A", "A"},
    {Keyword::P, "P", "P"},
}};

// Labels an abbreviated form leaves out; the others stay in it with their label.
bool IsPlainLabel(std::string_view label) {
    return utf8::SameNameIgnoringCase(label, "CN") || utf8::SameNameIgnoringCase(label, "OU") ||
           utf8::SameNameIgnoringCase(label, "O") || utf8::SameNameIgnoringCase(label, "C");
}

bool IsKnownLabel(std::string_view label) {
    for (const KeywordInfo& info : kKeywords) {
        if (info.label[0] != '\0' && utf8::SameNameIgnoringCase(label, info.label)) {
            return true;
        }
    }
    return false;
}

struct Part {
    std::string_view label;  // "" in an abbreviated name
    std::string_view value;
};

// The parts of a name; canonical tells whether they carry labels.
std::vector<Part> SplitName(std::string_view name, bool& canonical) {
    std::vector<Part> parts;
    canonical = false;
    for (std::size_t start = 0;;) {
        std::size_t slash = name.find('/', start);
        std::string_view piece =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        Part part{{}, piece};
        std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos && IsKnownLabel(piece.substr(0, equals))) {
            part.label = piece.substr(0, equals);
            part.value = piece.substr(equals + 1);
            canonical = true;
        }
        parts.push_back(part);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

std::string Abbreviated(const std::vector<Part>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            out.push_back('/');
        }
        const Part& part = parts[i];
        if (!part.label.empty() && !IsPlainLabel(part.label)) {
            out.append(part.label).push_back('=');
        }
        out.append(part.value);
    }
    return out;
}

std::string_view Picked(const std::vector<Part>& parts, bool canonical, const KeywordInfo& info) {
    std::size_t unit = 0;  // OU1 to OU4: which unit, from 0
    if (info.keyword >= Keyword::OU1 && info.keyword <= Keyword::OU4) {
        unit = static_cast<std::size_t>(info.keyword) - static_cast<std::size_t>(Keyword::OU1);
    }
    if (canonical) {
        for (const Part& part : parts) {
            if (!part.label.empty() && utf8::SameNameIgnoringCase(part.label, info.label)) {
                if (unit == 0) {
                    return part.value;
                }
                --unit;
            }
        }
        return {};
    }
    switch (info.keyword) {
        case Keyword::CN: return parts.front().value;
        case Keyword::O: return parts.size() >= 2 ? parts.back().value : std::string_view();
        case Keyword::OU1:
        case Keyword::OU2:
        case Keyword::OU3:
        case Keyword::OU4: return parts.size() >= 3 + unit ? parts[1 + unit].value : std::string_view();
        default: return {};
    }
}

std::string NamePart(std::string_view name, const KeywordInfo& info) {
    bool canonical = false;
    std::vector<Part> parts = SplitName(name, canonical);
    if (info.keyword == Keyword::Abbreviate) {
        return canonical ? Abbreviated(parts) : std::string(name);
    }
    return std::string(Picked(parts, canonical, info));
}

}  // namespace

const char* FindNameKeyword(std::string_view written) {
    for (const KeywordInfo& info : kKeywords) {
        if (utf8::SameNameIgnoringCase(written, info.spelling)) {
            return info.spelling;
        }
    }
    return nullptr;
}

std::string NameKeywordList() {
    std::string list;
    for (const KeywordInfo& info : kKeywords) {
        list += (list.empty() ? "[" : ", [") + std::string(info.spelling) + "]";
    }
    return list;
}

Status NameFunction(Evaluator& evaluator, const Node& call, Value& out) {
    const std::string& keyword = evaluator.program().nodes[call.children[0]].text;
    const KeywordInfo* info = nullptr;
    for (const KeywordInfo& candidate : kKeywords) {
        if (keyword == candidate.spelling) {
            info = &candidate;
        }
    }
    if (info == nullptr) {
        return ERR_FORMULA_CORRUPT;  // the compiler and the decoder admit only the keywords above
    }
    Value names;
    if (Status status = evaluator.Eval(call.children[1], names)) {
        return status;
    }
    if (KindOf(names) != Kind::Text) {
        return ERR_FORMULA_TYPE;
    }
    std::vector<std::string> result;
    result.reserve(names.texts.size());
    for (const std::string& name : names.texts) {
        result.push_back(NamePart(name, *info));
    }
    return SetTexts(out, std::move(result));
}

}  // namespace notescore::formula
