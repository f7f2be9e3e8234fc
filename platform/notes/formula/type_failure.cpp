// Why a formula met a value of the wrong type on a document, in words for the person who
// wrote it: the operator or @function, what its operands were in that document, and the
// function that converts. The formula runs again on the document, with the evaluator
// noting the node that failed; its operands are then worked out once more.
#include <cstdio>

#include "compiler.h"
#include "db/db_state.h"
#include "evaluator.h"
#include "functions.h"
#include "notescore/formula.h"
#include "value_ops.h"

namespace notescore {
namespace {

using formula::Kind;
using formula::Node;
using formula::Op;
using formula::Program;

// An explanation is put together from three pieces: the failing expression as source, what each
// operand held on the document, and what the operator accepts. ExplainTypeFailure finds the
// failing node by running the formula, evaluates that node's children again and describes them
// through ValueWords, then adds the rule from WhatItTakes. When text met a number or a time, it
// ends with advice on converting. An empty string means that there is nothing to explain.
std::string Plural(std::size_t n, const char* one) {
    return "a list of " + std::to_string(n) + " " + one + "s";
}

// "the number 3", "empty text", "the text \"Ada\"", "a list of 3 texts", ...
std::string ValueWords(const Value& value) {
    std::size_t n = formula::EntryCount(value);
    switch (formula::KindOf(value)) {
        case Kind::Text:
            if (n != 1) {
                return n == 0 ? "an empty list" : Plural(n, "text");
            }
            if (value.texts[0].empty()) {
                return "empty text";
            }
            // Only the first 40 bytes of a longer text are quoted, which keeps the message
            // readable.
            return "the text \"" +
                   (value.texts[0].size() > 40 ? value.texts[0].substr(0, 40) + "..." : value.texts[0]) + "\"";
        case Kind::Number: {
            if (n != 1) {
                return Plural(n, "number");
            }
            char text[32];
            // Fifteen significant digits show 0.1 as 0.1, where seventeen would show
            // 0.10000000000000001.
            std::snprintf(text, sizeof text, "%.15g", value.numbers[0]);
            return std::string("the number ") + text;
        }
        case Kind::Time: return n == 1 ? "a time" : Plural(n, "time");
        // Verbatim values come here too, whatever their type word says, because KindOf reports
        // them as Other.
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "a value of type 0x%04X, which formulas cannot use",
                          static_cast<unsigned>(value.type));
            return text;
        }
    }
}

// A literal's value can already be read in the quoted source. Only the node's own op counts, so a
// list joined with ":" is no literal even when its entries are.
bool IsLiteral(const Node& node) {
    return node.op == Op::Text || node.op == Op::Number || node.op == Op::Time;
}

// What the operator or function takes.
std::string WhatItTakes(const Node& node) {
    if (formula::IsPermuted(node.op)) {
        // Only the op of the copy changes, so the rule of the pairwise operator is reused. The
        // recursion ends because PairwiseOf is expected to give an operator that is not permuted.
        Node pairwise = node;
        pairwise.op = formula::PairwiseOf(node.op);
        return "a permuted operator pairs every entry of one list with every entry of the other, and " +
               WhatItTakes(pairwise);
    }
    switch (node.op) {
        case Op::Add: return "\"+\" adds two numbers, joins two texts, or adds seconds to a time";
        case Op::Subtract: return "\"-\" takes two numbers, two times, or a time and a number of seconds";
        case Op::Multiply: return "\"*\" takes two numbers";
        case Op::Divide: return "\"/\" takes two numbers";
        case Op::And: return "\"&\" takes two numbers";
        case Op::Or: return "\"|\" takes two numbers";
        case Op::Negate: return "\"-\" takes a number";
        case Op::Not: return "\"!\" takes a number";
        case Op::List: return "\":\" joins values of one type (texts, numbers or times) into a list";
        case Op::Call: {
            const formula::FunctionInfo* info = formula::FunctionById(node.function);
            return std::string(info != nullptr ? info->name : "the @function") + " does not take values of these types";
        }
        default:
            // Every op without a case above is worded as a comparison, and one not named in this
            // chain comes out as ">=". A new operator of another sort needs its own case.
            return "\"" +
                   std::string(node.op == Op::Equal       ? "="
                               : node.op == Op::NotEqual  ? "!="
                               : node.op == Op::Less      ? "<"
                               : node.op == Op::Greater   ? ">"
                               : node.op == Op::LessEqual ? "<="
                                                          : ">=") +
                   "\" compares two values of one type (texts, numbers or times)";
    }
}

}  // namespace

std::string ExplainTypeFailure(uint32_t database, NoteId id, std::string_view source) {
    detail::Database* db = detail::FindDatabase(database);
    const detail::StoredNote* note = db != nullptr ? db->Find(id) : nullptr;
    Program program;
    FormulaError error;
    if (note == nullptr || formula::CompileSource(source, program, error) != 0) {
        return "";
    }
    formula::Evaluator evaluator(program, note);
    formula::TypeFailure failure;
    // The recorder has to be in place before Run, since the node it notes is the only link from
    // the error status back to the expression.
    evaluator.RecordTypeFailure(&failure);
    Value result;
    // A formula that now succeeds, or fails for another reason, gets no explanation.
    if (evaluator.Run(result) != ERR_FORMULA_TYPE || !failure.found) {
        return "";
    }
    const Node& failed = program.nodes[failure.node];
    // Literals are normally left out of the operand list, but if all operands are literals that
    // would leave it empty, so then each is described.
    bool allLiterals = true;
    for (uint32_t child : failed.children) {
        allLiterals = allLiterals && IsLiteral(program.nodes[child]);
    }
    std::string operands;
    uint32_t converted = 0;  // the number or time operand, which @Text would convert
    bool hasText = false, hasOther = false, missingItem = false;
    for (uint32_t child : failed.children) {
        const Node& operand = program.nodes[child];
        Value value;
        // An operand that cannot be evaluated is left out of the wording and counts as neither
        // text nor number.
        if (evaluator.Eval(child, value) != 0) {
            continue;
        }
        Kind kind = formula::KindOf(value);
        // The kinds are noted before literals are skipped below. In "Total: " + Amount the text is
        // not described, yet it must count as text for the @Text advice to appear.
        if (kind == Kind::Text) {
            hasText = true;
        } else if (kind == Kind::Number || kind == Kind::Time) {
            hasOther = true;
            converted = child;
        }
        if (IsLiteral(operand) && !allLiterals) {
            continue;
        }
        std::string words;
        // A missing item is named as such, because calling it merely empty text would hide the
        // likely cause, a misspelt name or an absent field.
        if (operand.op == Op::Item && note->FindItem(operand.text) == nullptr) {
            missingItem = true;
            words = operand.text + " is empty text here: this document has no item " + operand.text;
        } else {
            words = formula::NodeToSource(program, child) + " is " + ValueWords(value) + " here";
        }
        operands += (operands.empty() ? "" : " and ") + words;
    }
    // With Amount holding 3, "Total: " + Amount is explained as: Amount is the number 3 here,
    // followed by the rule for "+" and the suggestion "Total: " + @Text(Amount).
    std::string why = "in " + formula::NodeToSource(program, failure.node) + ": " + operands +
                      (operands.empty() ? "" : "; ") + WhatItTakes(failed);
    // A missing item is the mistake to mend, not a conversion.
    if (missingItem || !hasText || !hasOther) {
        return why;
    }
    // With two operands, one text and one not, converted names exactly the side to wrap, so the
    // corrected expression can be spelled out.
    if (failed.op == Op::Add && failed.children.size() == 2) {
        std::string left = formula::NodeToSource(program, failed.children[0]);
        std::string right = formula::NodeToSource(program, failed.children[1]);
        (converted == failed.children[0] ? left : right) = "@Text(" + formula::NodeToSource(program, converted) + ")";
        why += "; to join a number or a time to text, convert it with @Text: " + left + " + " + right;
    } else {
        // For comparisons, functions and other operators either side might be the one to convert,
        // so both directions are offered.
        why += "; @Text converts a number or a time to text, @TextToNumber text to a number";
    }
    return why;
}

}  // namespace notescore
