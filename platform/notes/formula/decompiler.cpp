// Canonical source of a program: one space around every operator but ":", "; " between
// statements and arguments, remarks as REM "text", function names in their catalogue spelling, text in double
// quotes, parentheses only where the operator levels need them. Compiling the text gives
// back the same bytes.
#include <charconv>
#include <cstdio>

#include "functions.h"
#include "notescore/timedate.h"
#include "program.h"

namespace notescore::formula {
namespace {

// Turns a program's node tree back into formula text. ProgramToSource prints the statements in
// order and NodeToSource prints one subtree; both hand a single growing string to a Printer, which
// recurses from a node into its children. Leaves go to the Append helpers, while operators take
// their text from Symbol and their parentheses from comparing the levels LevelOf gives to parent
// and operand. The program must be well formed: node indexes, child counts and function ids are
// used as they stand.
enum Level { kLogic = 1, kComparison, kAdditive, kMultiplicative, kUnary, kList, kPrimary };

// A higher level binds tighter. Literals, names and calls reach the default and so never get
// parentheses as operands; a new operator needs a case here, or it would be printed as if it were
// one of them.
int LevelOf(Op op) {
    switch (op) {
        // Both logical operators share one level and group from the left: (a | b) & c prints as a
        // | b & c, while a & (b | c) keeps its parentheses.
        case Op::And:
        case Op::Or: return kLogic;
        case Op::Equal:
        case Op::NotEqual:
        case Op::Less:
        case Op::Greater:
        case Op::LessEqual:
        case Op::GreaterEqual:
        case Op::PermutedEqual:
        case Op::PermutedNotEqual:
        case Op::PermutedLess:
        case Op::PermutedGreater:
        case Op::PermutedLessEqual:
        case Op::PermutedGreaterEqual: return kComparison;
        case Op::Add:
        case Op::Subtract:
        case Op::PermutedAdd:
        case Op::PermutedSubtract: return kAdditive;
        case Op::Multiply:
        case Op::Divide:
        case Op::PermutedMultiply:
        case Op::PermutedDivide: return kMultiplicative;
        case Op::Negate:
        case Op::Not: return kUnary;
        case Op::List: return kList;
        default: return kPrimary;
    }
}

// The spacing is part of the symbol, so Print adds none of its own. The empty default is for nodes
// that Print finishes before it asks for a symbol.
const char* Symbol(Op op) {
    switch (op) {
        case Op::And: return " & ";
        case Op::Or: return " | ";
        case Op::Equal: return " = ";
        case Op::NotEqual: return " != ";
        case Op::Less: return " < ";
        case Op::Greater: return " > ";
        case Op::LessEqual: return " <= ";
        case Op::GreaterEqual: return " >= ";
        case Op::Add: return " + ";
        case Op::Subtract: return " - ";
        case Op::Multiply: return " * ";
        case Op::Divide: return " / ";
        case Op::List: return ":";
        case Op::Negate: return "-";
        case Op::Not: return "!";
        case Op::PermutedEqual: return " *= ";
        case Op::PermutedNotEqual: return " *!= ";
        case Op::PermutedLess: return " *< ";
        case Op::PermutedGreater: return " *> ";
        case Op::PermutedLessEqual: return " *<= ";
        case Op::PermutedGreaterEqual: return " *>= ";
        case Op::PermutedAdd: return " *+ ";
        case Op::PermutedSubtract: return " *- ";
        case Op::PermutedMultiply: return " ** ";
        case Op::PermutedDivide: return " */ ";
        default: return "";
    }
}

void AppendNumberLiteral(std::string& out, double number) {
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, whatever the locale: 0.1 gives 0.1, not a long tail of digits. It writes no
    // terminating zero, hence the append up to result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

// Expects a number from 0 to 99: 7 gives 07, and a third digit would be dropped.
void AppendTwo(std::string& out, int n) {
    out.push_back(static_cast<char>('0' + (n / 10) % 10));
    out.push_back(static_cast<char>('0' + n % 10));
}

void AppendTime(std::string& out, const TimeDate& time) {
    CivilTime civil;
    SplitTimeDate(time, civil);  // the decoder admits only valid times
    out.push_back('[');
    if (civil.hasDate) {
        char year[8];
        std::snprintf(year, sizeof year, "%04d", civil.year);
        out += year;
        out.push_back('-');
        AppendTwo(out, civil.month);
        out.push_back('-');
        AppendTwo(out, civil.day);
    }
    // Either part may stand alone; the space is written only between the two, as in [2024-03-05
    // 09:07:00] against [09:07:00].
    if (civil.hasTime) {
        if (civil.hasDate) {
            out.push_back(' ');
        }
        AppendTwo(out, civil.hour);
        out.push_back(':');
        AppendTwo(out, civil.minute);
        out.push_back(':');
        AppendTwo(out, civil.second);
        // Zero hundredths are left out to keep one spelling for a time; 5 hundredths give .05.
        if (civil.hundredths != 0) {
            out.push_back('.');
            AppendTwo(out, civil.hundredths);
        }
    }
    out.push_back(']');
}

void AppendText(std::string& out, const std::string& text) {
    out.push_back('"');
    for (char c : text) {
        // Only the quote and the backslash are escaped, as either would otherwise change where the
        // text ends. Every other byte is copied unchanged, line breaks included.
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

// Keeps a reference to the program, which must outlive it, and no other state, so one printer can
// serve any number of statements.
class Printer {
public:
    explicit Printer(const Program& program) : program_(program) {}

    void Print(uint32_t index, std::string& out) const;

private:
    void PrintOperand(uint32_t index, bool parenthesize, std::string& out) const {
        if (parenthesize) {
            out.push_back('(');
        }
        Print(index, out);
        if (parenthesize) {
            out.push_back(')');
        }
    }

    const Program& program_;
};

void Printer::Print(uint32_t index, std::string& out) const {
    const Node& node = program_.nodes[index];
    switch (node.op) {
        case Op::Text: AppendText(out, node.text); return;
        case Op::Remark:
            out += "REM ";
            AppendText(out, node.text);
            return;
        case Op::Number: AppendNumberLiteral(out, node.number); return;
        case Op::Time: AppendTime(out, node.time); return;
        case Op::Item:
        case Op::Variable: out += node.text; return;
        case Op::Keyword:
            out.push_back('[');
            out += node.text;
            out.push_back(']');
            return;
        case Op::Assign:
            out += node.text;
            out += " := ";
            Print(node.children.front(), out);
            return;
        case Op::Call: {
            out += FunctionById(node.function)->name;
            // A call without arguments is the bare name, with no empty parentheses.
            if (node.children.empty()) {
                return;
            }
            out.push_back('(');
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                if (i != 0) {
                    out += "; ";
                }
                Print(node.children[i], out);
            }
            out.push_back(')');
            return;
        }
        default: break;
    }
    // The nodes left here are operators, with one operand or two.
    int level = LevelOf(node.op);
    if (IsUnary(node.op)) {
        out += Symbol(node.op);
        // A list binds tighter than a sign, so the operand 1:2 gives -1:2, while a sum gives -(a +
        // b). A second unary operator shares the level and needs no parentheses.
        PrintOperand(node.children.front(), LevelOf(program_.nodes[node.children.front()].op) < kUnary, out);
        return;
    }
    // Left-associative levels: the left operand may share the level, the right may not.
    PrintOperand(node.children[0], LevelOf(program_.nodes[node.children[0]].op) < level, out);
    out += Symbol(node.op);
    // With <= here, a - (b - c) keeps its parentheses, since 3 <= 3; with < it would print as a -
    // b - c, which groups the other way. On the left, (a - b) - c loses them, since 3 < 3 is
    // false.
    PrintOperand(node.children[1], LevelOf(program_.nodes[node.children[1]].op) <= level, out);
}

}  // namespace

std::string NodeToSource(const Program& program, uint32_t index) {
    std::string out;
    Printer(program).Print(index, out);
    return out;
}

std::string ProgramToSource(const Program& program) {
    Printer printer(program);
    std::string out;
    // Each entry is the index of a statement's root node. A program without statements gives an
    // empty string, and no separator follows the last statement.
    for (std::size_t i = 0; i < program.statements.size(); ++i) {
        if (i != 0) {
            out += "; ";
        }
        printer.Print(program.statements[i], out);
    }
    return out;
}

}  // namespace notescore::formula
