// Compile-time failures: the status and the position of the offending token, and the
// limits that keep hostile formulas from exhausting the stack.
#include <gtest/gtest.h>

#include <string>

#include "notescore/audit.h"
#include "notescore/formula.h"
#include "notescore/memory.h"
#include "notescore/status.h"

namespace {

// Feeds the formula compiler sources it must refuse and checks the status and the place it blames,
// then checks its limits on depth and length. Each BadFormula row pairs a source with the full
// expected error. Line and column count from 1, while offset counts from 0 over the whole source,
// line ends included. The first test walks that table through CompileFormulaBytes, where an empty
// result means failure. The later ones cover the block-returning HostCompileFormula and sources
// built with Repeat that sit at or beyond a limit.
struct BadFormula {
    const char* source;
    Status status;
    uint16_t line, column, offset, length;
};

const BadFormula kBad[] = {
    // the text the column loader stores when a formula cannot be decompiled
    {"Unable to decompile formula.\n", notescore::ERR_FORMULA_SYNTAX, 1, 8, 7, 2},
    {"1 +", notescore::ERR_FORMULA_SYNTAX, 1, 4, 3, 0},
    {"1 2", notescore::ERR_FORMULA_SYNTAX, 1, 3, 2, 1},
    {"(1 + 2", notescore::ERR_FORMULA_SYNTAX, 1, 7, 6, 0},
    {"(1 + 2))", notescore::ERR_FORMULA_SYNTAX, 1, 8, 7, 1},
    {"x := ", notescore::ERR_FORMULA_SYNTAX, 1, 6, 5, 0},
    {"", notescore::ERR_FORMULA_SYNTAX, 1, 1, 0, 0},
    {" ;; ", notescore::ERR_FORMULA_SYNTAX, 1, 5, 4, 0},
    {"a #", notescore::ERR_FORMULA_SYNTAX, 1, 3, 2, 1},
    {"12abc", notescore::ERR_FORMULA_SYNTAX, 1, 1, 0, 2},
    {"1e+", notescore::ERR_FORMULA_SYNTAX, 1, 1, 0, 3},
    {"1e999", notescore::ERR_FORMULA_SYNTAX, 1, 1, 0, 5},
    {"a :=\n  \"open", notescore::ERR_FORMULA_SYNTAX, 2, 3, 7, 5},
    {"a + {open", notescore::ERR_FORMULA_SYNTAX, 1, 5, 4, 5},
    {"[2004-13-01]", notescore::ERR_FORMULA_SYNTAX, 1, 1, 0, 12},
    {"[2004-06-01", notescore::ERR_FORMULA_SYNTAX, 1, 1, 0, 11},
    {"x\r\n  @", notescore::ERR_FORMULA_SYNTAX, 2, 3, 5, 1},
    {"@If(1; 2", notescore::ERR_FORMULA_SYNTAX, 1, 9, 8, 0},
    {"@Text(1, 2)", notescore::ERR_FORMULA_SYNTAX, 1, 8, 7, 1},
    {"1 + @Foo(1)", notescore::ERR_FORMULA_UNKNOWN_FUNCTION, 1, 5, 4, 4},
    {"@UpperCaseX(a)", notescore::ERR_FORMULA_UNKNOWN_FUNCTION, 1, 1, 0, 11},
    {"@Text(1; \"F2\"; 2)", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 5},
    {"@Text", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 5},
    {"@Left(a)", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 5},
    {"@Now(1)", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 4},
    {"@If(1; 2)", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 3},
    {"@If(1; 2; 3; 4)", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 3},
    {"@Date(1; 2)", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 5},
    {"@Adjust(a; 1; 2)", notescore::ERR_FORMULA_ARGUMENTS, 1, 1, 0, 7},
    {"@IsAvailable(\"a\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 1, 14, 13, 3},
    {"@IsAvailable(a + 1)", notescore::ERR_FORMULA_ARGUMENT_VALUE, 1, 1, 0, 12},
};

TEST(FormulaCompileErrors, ReportStatusAndPositionOfTheOffendingToken) {
    for (const BadFormula& bad : kBad) {
        SCOPED_TRACE(bad.source);
        // A fresh error for each row keeps one row's position from passing for another's.
        notescore::FormulaError error;
        EXPECT_TRUE(notescore::CompileFormulaBytes(bad.source, &error).empty());
        EXPECT_EQ(error.status, bad.status) << error.message;
        EXPECT_EQ(error.line, bad.line);
        EXPECT_EQ(error.column, bad.column);
        EXPECT_EQ(error.offset, bad.offset);
        EXPECT_EQ(error.length, bad.length);
        // The readable message has to carry the line number too, not just the struct.
        EXPECT_NE(error.message.find("line " + std::to_string(bad.line)), std::string::npos) << error.message;
    }
}

TEST(FormulaCompileErrors, HostCompileGivesNoBlockOnFailure) {
    // Starts from an empty core, since the checks below look at everything that is live.
    notescore::ResetCore();
    notescore::FormulaError error;
    EXPECT_EQ(notescore::HostCompileFormula("@Nope", &error), 0u);
    EXPECT_EQ(error.status, notescore::ERR_FORMULA_UNKNOWN_FUNCTION);
    EXPECT_TRUE(notescore::LiveObjects().empty());
    // The error that just held a failure is used again, so a successful compile has to work with
    // one already filled in.
    uint32_t block = notescore::HostCompileFormula("Subject", &error);
    // Fatal, because the lines below read and free this block.
    ASSERT_NE(block, 0u);
    EXPECT_EQ(notescore::BlockContents(block), notescore::CompileFormulaBytes("Subject"));
    // The caller owns the block and must free it before the audit, which would otherwise find it
    // still there.
    EXPECT_TRUE(notescore::HostFreeBlock(block));
    EXPECT_TRUE(notescore::LibraryLeftNothing()) << notescore::AuditReport();
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

TEST(FormulaCompileErrors, NestingIsBoundedAtEveryLevel) {
    // One row for each way a formula can nest: parentheses, unary operators, a chain of binary
    // operators, list concatenation and function calls. A flat chain such as 1 + 1 + 1 counts as
    // well, one level for each operator.
    struct Deep {
        std::string fits, tooDeep;
    };
    // 127 levels compile; far more fail with a status instead of exhausting the stack.
    const Deep deep[] = {
        {Repeat("(", 127) + "1" + Repeat(")", 127), Repeat("(", 100000) + "1" + Repeat(")", 100000)},
        {Repeat("-", 127) + "1", Repeat("-", 100000) + "1"},
        {"1" + Repeat(" + 1", 127), "1" + Repeat("+1", 30000)},
        {"1" + Repeat(":1", 127), "1" + Repeat(":1", 30000)},
        {Repeat("@Abs(", 127) + "1" + Repeat(")", 127), Repeat("@Abs(", 20000) + "1" + Repeat(")", 20000)},
    };
    for (const Deep& d : deep) {
        notescore::FormulaError error;
        std::vector<uint8_t> bytes = notescore::CompileFormulaBytes(d.fits, &error);
        EXPECT_FALSE(bytes.empty()) << error.message;
        std::string source;
        EXPECT_TRUE(notescore::DecompileFormulaBytes(bytes.data(), bytes.size(), source));
        notescore::Value result;
        EXPECT_EQ(notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), nullptr, result), 0);
        // Cut to 65,535 characters so that the length limit does not answer first. The 100,000
        // parentheses become 65,535 opening ones with no end, and the depth error must come before
        // the missing operand is noticed.
        EXPECT_TRUE(notescore::CompileFormulaBytes(d.tooDeep.substr(0, 0xFFFF), &error).empty());
        EXPECT_EQ(error.status, notescore::ERR_FORMULA_TOO_DEEP) << error.message;
    }
}

TEST(FormulaCompileErrors, SourceAndCompiledFormBothFitSixteenBitLengths) {
    notescore::FormulaError error;
    // Two quotes and 65,533 letters make exactly 65,535 characters. The space added below is
    // harmless to the syntax and takes the source one over.
    std::string longest = "\"" + std::string(0xFFFF - 2, 'a') + "\"";
    EXPECT_TRUE(notescore::CompileFormulaBytes(longest + " ", &error).empty());
    EXPECT_EQ(error.status, notescore::ERR_FORMULA_TOO_LONG);
    // Many short statements compile to more than 65,535 bytes.
    std::string many = Repeat("a;", 30000);
    // The source is only 60,000 characters, so it is the compiled form that is refused here.
    EXPECT_TRUE(notescore::CompileFormulaBytes(many, &error).empty());
    EXPECT_EQ(error.status, notescore::ERR_FORMULA_TOO_LONG);
    // A source of 60,002 characters compiles, which shows that length alone is no obstacle below
    // the limit.
    std::string text = "\"" + std::string(60000, 'a') + "\"";
    EXPECT_FALSE(notescore::CompileFormulaBytes(text, &error).empty()) << error.message;
}

}  // namespace
