// Compile and decompile: canonical source, identical bytes on the way back, damaged blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notescore/audit.h"
#include "notescore/formula.h"
#include "notescore/status.h"

namespace {

using notescore::CompileFormulaBytes;
using notescore::DecompileFormulaBytes;
using notescore::FormulaError;

struct Canonical {
    const char* source;
    const char* canonical;
};

// Parentheses survive only where dropping them would regroup the operands: (1+2)+3 loses them,
// 1+(2+3) keeps them. The operator : binds tighter than a unary minus, so -(1:2) prints as -1:2
// while (-1):2 stays. Function names take one fixed spelling, but item and variable names keep the
// case they were written in, as x and X do in one row.
const Canonical kCanonical[] = {
    {"1+2", "1 + 2"},
    {"  x:=  1 ;x*2;", "x := 1; x * 2"},
    {"@uppercase( Subject )", "@UpperCase(Subject)"},
    {"@IF(a=1;\"one\";{two})", "@If(a = 1; \"one\"; \"two\")"},
    {"\"say \\\"hi\\\" \\\\ now\"", "\"say \\\"hi\\\" \\\\ now\""},
    {"{a \"quoted\" word}", "\"a \\\"quoted\\\" word\""},
    {"(1+2)*3", "(1 + 2) * 3"},
    {"1+(2+3)", "1 + (2 + 3)"},
    {"(1+2)+3", "1 + 2 + 3"},
    {"1-(2-3)", "1 - (2 - 3)"},
    {"-(1:2)", "-1:2"},
    {"(-1):2", "(-1):2"},
    {"1:(2:3)", "1:(2:3)"},
    {"!(a&b)|c", "!(a & b) | c"},
    {"a<>b", "a != b"},
    {"a <= b & c >= d", "a <= b & c >= d"},
    {"1.5E3 + .25 + 1e-7 + 1e21", "1500 + 0.25 + 1e-07 + 1e+21"},
    {"[2004-06-01]", "[2004-06-01]"},
    {"[2004-06-01 13:45]", "[2004-06-01 13:45:00]"},
    {"[2004-06-01T13:45:00.25]", "[2004-06-01 13:45:00.25]"},
    {"[13:45]", "[13:45:00]"},
    {"[ 2004-06-01 ]", "[2004-06-01]"},
    {"@now", "@Now"},
    {"@Today()", "@Today"},
    {"@noteid", "@NoteID"},
    {"@Date(2004;6;1)+@Adjust([2004-06-01];0;0;1;0;0;0)",
     "@Date(2004; 6; 1) + @Adjust([2004-06-01]; 0; 0; 1; 0; 0; 0)"},
    {"x := a; X := x + 1; x", "x := a; X := x + 1; x"},
    {"--1", "--1"},
    {"a - -1", "a - -1"},
    {"REM {why};rem \"a \\\"b\\\"\";x", "REM \"why\"; REM \"a \\\"b\\\"\"; x"},
    {"a*=b;a*!=b;a*<>b;a*<b;a*>b;a*<=b;a*>=b", "a *= b; a *!= b; a *!= b; a *< b; a *> b; a *<= b; a *>= b"},
    {"a*+b*-c;a**b*/c", "a *+ b *- c; a ** b */ c"},
    {"a*-1;a * -1;(a*+b)**c", "a *- 1; a * -1; (a *+ b) ** c"},
    {"@integer(a)+@MODULO(a;2)+@weekday(d)+@hour(d)+@minute(d)+@second(d)",
     "@Integer(a) + @Modulo(a; 2) + @Weekday(d) + @Hour(d) + @Minute(d) + @Second(d)"},
    {"@ismember(a;b)|@isnotmember(a;b);@select(2;a;b;c)", "@IsMember(a; b) | @IsNotMember(a; b); @Select(2; a; b; c)"},
    {"@text(a;{C2})+@Text(d;\"D1S0\")", "@Text(a; \"C2\") + @Text(d; \"D1S0\")"},
    {"@IsAvailable(Subject)", "@IsAvailable(Subject)"},
    {"{multi\nline}", "\"multi\nline\""},
    // text functions, keywords and names beyond ASCII
    {"@name([cn];Owner)", "@Name([CN]; Owner)"},
    {"@Name( [ ABBREVIATE ] ; \"CN=A/O=B\")", "@Name([Abbreviate]; \"CN=A/O=B\")"},
    {"@Middle(Größe;1;-2)+@MiddleBack(a;\"ü\";\"é\")", "@Middle(Größe; 1; -2) + @MiddleBack(a; \"ü\"; \"é\")"},
    {"@LeftBack(a;1):@RightBack(a;\"/\"):@Word(a;\" \";-1)",
     "@LeftBack(a; 1):@RightBack(a; \"/\"):@Word(a; \" \"; -1)"},
    {"straße := \"山田\"; @ReplaceSubstring(STRAßE;\"山\";\"x\") + @Replace(ΣΑΣ;\"a\";\"b\")",
     "straße := \"山田\"; @ReplaceSubstring(STRAßE; \"山\"; \"x\") + @Replace(ΣΑΣ; \"a\"; \"b\")"},
};

TEST(FormulaRoundTrip, DecompilesToCanonicalSourceThatCompilesToTheSameBytes) {
    for (const Canonical& c : kCanonical) {
        SCOPED_TRACE(c.source);
        FormulaError error;
        std::vector<uint8_t> bytes = CompileFormulaBytes(c.source, &error);
        // A failed ASSERT ends the whole test, so later rows are not tried; a failed EXPECT lets
        // them run.
        ASSERT_FALSE(bytes.empty()) << error.message;
        std::string source;
        ASSERT_TRUE(DecompileFormulaBytes(bytes.data(), bytes.size(), source));
        EXPECT_EQ(source, c.canonical);
        std::vector<uint8_t> again = CompileFormulaBytes(source, &error);
        EXPECT_EQ(again, bytes) << error.message;
        std::string twice;
        ASSERT_TRUE(DecompileFormulaBytes(again.data(), again.size(), twice));
        EXPECT_EQ(twice, source);
    }
}

// Unlike in the random test, the checksum is not rewritten, so a changed byte need not break the
// structure to be refused. The loop covers the header as well as the content.
TEST(FormulaRoundTrip, EveryDamagedByteIsDetected) {
    std::vector<uint8_t> bytes = CompileFormulaBytes("x := @If(Amount > 10; \"big\"; {small}); x + [2004-06-01]");
    ASSERT_FALSE(bytes.empty());
    std::string source;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // XOR with a value other than zero always changes the byte, here its lowest bit, its
        // highest bit or all eight, so no round feeds in the intact block.
        for (int flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> damaged = bytes;
            damaged[i] = static_cast<uint8_t>(damaged[i] ^ flip);
            EXPECT_FALSE(DecompileFormulaBytes(damaged.data(), damaged.size(), source)) << "byte " << i;
        }
    }
    // Tries each proper prefix, from no bytes up to one byte short of the block.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(DecompileFormulaBytes(bytes.data(), size, source)) << "truncated to " << size;
    }
    // A block must end exactly where its content does: one zero byte appended is enough for
    // refusal.
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecompileFormulaBytes(longer.data(), longer.size(), source));
    // A null pointer with size zero must be refused, not read.
    EXPECT_FALSE(DecompileFormulaBytes(nullptr, 0, source));
}

}  // namespace
