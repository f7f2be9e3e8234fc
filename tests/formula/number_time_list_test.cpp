// The number, time and list @functions, @Text with format codes, remarks and the permuted
// operators: a table of formulas and values per family against the sample note, the
// statuses they fail with, and what the compiler says of their mistakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula_fixture.h"
#include "notescore/audit.h"
#include "notescore/formula.h"
#include "notescore/status.h"

namespace {

using formula_test::Bytes;
using formula_test::T;
using notescore::Value;

using formula_test::Case;
using formula_test::Numbers;
using formula_test::Texts;

// Evaluates against the sample note in memory, with no database or open handle. The test framework
// builds a new fixture object for each test, so a change one test made to note_ could not reach
// the next.
class NumberTimeList : public ::testing::Test {
protected:
    void SetUp() override {
        notescore::ResetCore();
        // A fixed time makes @Now predictable and settles which year the D1 format code leaves
        // out. TearDown hands the clock back so that later tests do not run at this moment.
        notescore::SetClock(T("2004-09-15 10:00:00"));
    }
    void TearDown() override { notescore::UseSystemClock(); }

    // The shared helper stops at the first formula that fails to evaluate, but goes on after one
    // that merely gives a wrong value. A single failing row can therefore hide the rows below it.
    void ExpectValues(const std::vector<Case>& cases) { formula_test::ExpectValues(note_, cases); }

    notescore::detail::StoredNote note_ = formula_test::SampleNote();
};

TEST_F(NumberTimeList, NumberAndTimeFunctions) {
    // Counts is 1:2:3, so Counts / 2 is 0.5:1:1.5 and its integers are 0:1:1. With lists of
    // unequal length, 10:11:12 against 4:5 works out 10 % 4, 11 % 5 and 12 % 5. For negative
    // operands the quotient is cut toward zero: -13 is -3 * 4 - 1, hence -1. A missing date or
    // time of day gives -1 rather than an error, and Dates yields two results because its range
    // adds no entry.
    ExpectValues({
        {"@Integer(3.7)", Value::Number(3)},
        {"@Integer(-3.7)", Value::Number(-3)},  // toward zero
        {"@Integer(-0.5)", Value::Number(0)},
        {"@Integer(Counts / 2)", Numbers({0, 1, 1})},
        {"@Modulo(13; 4)", Value::Number(1)},
        {"@Modulo(-13; 4)", Value::Number(-1)},  // the sign of the first
        {"@Modulo(13; -4)", Value::Number(1)},
        {"@Modulo(7.5; 2)", Value::Number(1.5)},
        {"@Modulo(Counts; 2)", Numbers({1, 0, 1})},
        {"@Modulo(10:11:12; 4:5)", Numbers({2, 1, 2})},  // pairwise, the last entry repeated
        {"@Weekday([2004-06-01])", Value::Number(3)},    // a Tuesday; Sunday is 1
        {"@Weekday([2004-06-06]:[2004-06-12 23:59])", Numbers({1, 7})},
        {"@Weekday([13:45])", Value::Number(-1)},
        {"@Hour(@Created)", Value::Number(13)},
        {"@Minute(@Created)", Value::Number(45)},
        {"@Second([2004-06-01 13:45:07.99])", Value::Number(7)},
        {"@Hour([00:00]:[23:59])", Numbers({0, 23})},
        {"@Hour(Due)", Value::Number(-1)},  // a date has no time of day
        {"@Minute(Dates)", Numbers({-1, -1})},
    });
}

TEST_F(NumberTimeList, MembershipAndSelect) {
    // @IsNotMember is not the negation of @IsMember: for a list with "red" and "pink" against Tags
    // both give 0, since one entry is in it and the other is not. An item the note lacks reads as
    // the empty text, so Missing is a member of "". @Select cuts its index to a whole number, so
    // 1.9 picks the first value, and it hands back that value whole, list or not.
    ExpectValues({
        {"@IsMember(\"green\"; Tags)", Value::Number(1)},
        {"@IsMember(\"Green\"; Tags)", Value::Number(0)},  // case counts
        {"@IsMember(\"red\":\"blue\"; Tags)", Value::Number(1)},
        {"@IsMember(\"red\":\"pink\"; Tags)", Value::Number(0)},  // every entry must be in it
        {"@IsMember(2; Counts)", Value::Number(1)},
        {"@IsMember(-0; 0)", Value::Number(1)},
        {"@IsMember([2004-07-15]; Dates)", Value::Number(1)},
        {"@IsMember([2004-07-15 00:00]; Dates)", Value::Number(0)},  // a date is not its midnight
        {"@IsMember(Missing; \"\")", Value::Number(1)},
        {"@IsNotMember(\"pink\"; Tags)", Value::Number(1)},
        {"@IsNotMember(\"pink\":\"red\"; Tags)", Value::Number(0)},  // 1 only when none is
        {"@IsNotMember(4:5; Counts)", Value::Number(1)},
        {"@Select(2; \"a\"; \"b\"; \"c\")", Value::Text("b")},
        {"@Select(9; \"a\"; \"b\"; \"c\")", Value::Text("c")},  // past the end: the last
        {"@Select(1.9; Tags; Counts)", Texts({"red", "green", "blue"})},
        {"@Select(2; 1 / 0; Amount)", Value::Number(12.5)},   // only the value picked is worked out
        {"@Select(Counts; \"x\"; \"y\")", Value::Text("x")},  // the first entry picks
    });
}

TEST_F(NumberTimeList, TextWithNumberCodes) {
    // Percent styles multiply by 100 first, so 0.125 shows as 12.5. S3 writes 123456 as 1.23456
    // times ten to the fifth, rounded to three decimals. In binary 0.1 * 3 comes out slightly
    // above 0.3, and the limit of 15 significant digits hides the excess. A list is formatted
    // entry by entry and stays a list.
    ExpectValues({
        {"@Text(1234.567; \"F2\")", Value::Text("1234.57")},
        {"@Text(1234.567; \"F0\")", Value::Text("1235")},
        {"@Text(1234.567; \",F2\")", Value::Text("1,234.57")},
        {"@Text(1234.5; \"C2\")", Value::Text("$1234.50")},
        {"@Text(-1234.5; \"C,()\")", Value::Text("($1,234.50)")},  // C alone: two decimals
        {"@Text(0.125; \"%\")", Value::Text("12.5%")},
        {"@Text(0.125; \"P\")", Value::Text("12.5%")},
        {"@Text(0.125; \"F1%\")", Value::Text("12.5%")},
        {"@Text(123456; \"S3\")", Value::Text("1.235E+05")},
        {"@Text(123456; \"s\")", Value::Text("1.23E+05")},  // either case; two decimals
        {"@Text(2.5; \"2\")", Value::Text("2.50")},         // decimals alone: fixed
        {"@Text(2.5; \"G5\")", Value::Text("2.5")},         // general ignores decimals
        {"@Text(1234567.25; \"G,\")", Value::Text("1,234,567.25")},
        {"@Text(0.1 * 3; \"\")", Value::Text("0.3")},
        {"@Text(Counts; \"F1\")", Texts({"1.0", "2.0", "3.0"})},
        {"@Text(Subject; \"F2\")", Value::Text("Quarterly report")},  // text stays as it is
        {"f := \"C2\"; @Text(Amount; f)", Value::Text("$12.50")},
        // 15 significant digits at most in the general form, with or without codes
        {"@Text(0.1 * 3)", Value::Text("0.3")},
        {"@Text(1 / 3)", Value::Text("0.333333333333333")},
        {"@Text(2 / 3; \"G\")", Value::Text("0.666666666666667")},
    });
}

// @Created is 2004-06-01 13:45:00 in the sample note. S0 shows the date half, S1 the time half and
// S2 both, and both is what appears without an S code. When S asks for a half the value lacks, the
// half it has is shown, never an empty text. Codes may come in either case, in any order and with
// spaces between them.
TEST_F(NumberTimeList, TextWithTimeCodes) {
    // The clock stands at 2004-09-15: D1 leaves out the year of 2004's dates.
    ExpectValues({
        {"@Text(@Created; \"D0S0\")", Value::Text("06/01/2004")},
        {"@Text(@Created; \"D1S0\")", Value::Text("06/01")},
        {"@Text([2003-06-01 13:45]; \"D1S0\")", Value::Text("06/01/2003")},
        {"@Text(@Created; \"D2\")", Value::Text("06/01 13:45:00")},
        {"@Text(@Created; \"D3S0\")", Value::Text("06/2004")},
        {"@Text(@Created; \"T1\")", Value::Text("06/01/2004 13:45")},
        {"@Text(@Created; \"T1S1\")", Value::Text("13:45")},
        {"@Text(@Created; \"S1\")", Value::Text("13:45:00")},
        {"@Text(@Created; \"d0 s2 t1 z0\")", Value::Text("06/01/2004 13:45")},
        {"@Text(@Created; \"Z1\")", Value::Text("06/01/2004 13:45:00")},  // no zone to show
        {"@Text(Due; \"S1\")", Value::Text("06/01/2004")},                // a date shows its date
        {"@Text([13:45]; \"S0\")", Value::Text("13:45:00")},              // a time of day its time
        {"@Text(Dates; \"D2S0\")", Texts({"06/01", "07/15"})},
        {"@Text(@Now; \"D1T1\")", Value::Text("09/15 10:00")},
    });
}

TEST_F(NumberTimeList, RemarksAndPermutedOperators) {
    // A permuted operator pairs every left entry with every right one: (1:2) *+ (10:20) gives
    // 1+10, 1+20, 2+10, 2+20. A permuted comparison gives a single 1 if any pair holds. The row on
    // levels works out (1:2) ** (3:4) first as 3:4:6:8, adds 1 for 4:5:7:9, then takes 1 away
    // again. Adding 86400 to a date moves it on by one day, as the number counts seconds.
    ExpectValues({
        {"REM \"the total\"; Amount * 2", Value::Number(25)},
        {"rem {braces}; x := 1; REM \"after\"", Value::Number(1)},  // a remark has no value
        {"REM \"only a remark\"", Value::Text("")},
        {"(1:2) *+ (10:20)", Numbers({11, 21, 12, 22})},  // the left list's entries outer
        {"(\"a\":\"b\") *+ (\"1\":\"2\")", Texts({"a1", "a2", "b1", "b2"})},
        {"(10:20) *- (1:2)", Numbers({9, 8, 19, 18})},
        {"(1:2) ** (3:4)", Numbers({3, 4, 6, 8})},
        {"(12:24) */ (2:3)", Numbers({6, 4, 12, 8})},
        {"2*-3", Value::Number(-1)},  // written together, "*-" is permuted subtraction
        {"2 * -3", Value::Number(-6)},
        {"(1:2) = (2:1)", Value::Number(0)},
        {"(1:2) *= (2:1)", Value::Number(1)},  // some pairing is equal
        {"Tags *= \"blue\":\"pink\"", Value::Number(1)},
        {"(1:2) *!= (1:1)", Value::Number(1)},
        {"(1:1) *<> (1:1)", Value::Number(0)},
        {"(5:6) *< (1:6)", Value::Number(1)},
        {"(5:6) *> (6:7)", Value::Number(0)},
        {"(5:6) *<= (5:1)", Value::Number(1)},
        {"(5:6) *>= (7:8)", Value::Number(0)},
        {"[2004-06-01] *+ (0:86400)", Value::Times({T("2004-06-01"), T("2004-06-02")})},
        {"1 + (1:2) ** (3:4) *- 1", Numbers({3, 4, 6, 8})},  // the levels of + and *
        {"\"\" *+ Tags", Texts({"red", "green", "blue"})},
    });
}

// A formula that compiles but must fail with this status when it is evaluated.
struct Failure {
    const char* formula;
    Status status;
};

TEST_F(NumberTimeList, FailuresGiveTheirStatus) {
    // Format codes reach @Text through the variable f on purpose: written as a literal they are
    // checked by the compiler, and the formula would never get as far as evaluation. In the last
    // row x starts with 2 entries and seven doublings make 256, so *+ would need 256 * 256 = 65536
    // entries, where 65535 is the limit.
    const Failure failures[] = {
        {"@Integer(\"3\")", notescore::ERR_FORMULA_TYPE},
        {"@Modulo(1; 0)", notescore::ERR_FORMULA_DIVISION_BY_ZERO},
        {"@Modulo(Counts; 1:0)", notescore::ERR_FORMULA_DIVISION_BY_ZERO},
        {"@Modulo(\"a\"; 2)", notescore::ERR_FORMULA_TYPE},
        {"@Weekday(1)", notescore::ERR_FORMULA_TYPE},
        {"@Hour(Subject)", notescore::ERR_FORMULA_TYPE},
        {"@IsMember(1; Tags)", notescore::ERR_FORMULA_TYPE},
        {"@IsNotMember(Blob; Blob)", notescore::ERR_FORMULA_TYPE},
        {"@Select(0; 1; 2)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"@Select(-1; 1; 2)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"@Select(\"1\"; 1; 2)", notescore::ERR_FORMULA_TYPE},
        {"f := \"Q\"; @Text(1; f)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"f := \"C2\"; @Text(@Created; f)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"f := \"D0\"; @Text(1; f)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"@Text(1; 2)", notescore::ERR_FORMULA_TYPE},
        {"(1:2) *+ \"a\"", notescore::ERR_FORMULA_TYPE},
        {"Blob *= 1", notescore::ERR_FORMULA_TYPE},
        {"(1:2) */ (1:0)", notescore::ERR_FORMULA_DIVISION_BY_ZERO},
        // 256 entries paired with 256 are one past what a list holds
        {"x := 1:1; x := x:x; x := x:x; x := x:x; x := x:x; x := x:x; x := x:x; x := x:x; x *+ x",
         notescore::ERR_FORMULA_TOO_LARGE},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.formula);
        notescore::FormulaError error;
        Value result;
        EXPECT_EQ(notescore::EvaluateFormula(f.formula, &note_, result, &error), f.status) << error.message;
        // The error record is filled for compile mistakes only. Its status staying 0 proves that
        // the failure came from evaluation and not from a formula the compiler turned down.
        EXPECT_EQ(error.status, 0) << "compiles: " << error.message;
    }
}

// A formula the compiler must refuse. Columns count from 1, and says is matched as a fragment, so
// the rest of a message can be reworded without touching the table.
struct BadFormula {
    const char* source;
    Status status;
    uint16_t column;
    const char* says;  // a part of the message
};

// Nothing is evaluated here, so the test needs neither the note nor the fixed clock of the
// fixture.
TEST(NumberTimeListCompile, MistakesNameTheTokenAndThePlaceToLook) {
    // The column is where the offending token starts. In @Text(1; "Q2") that is 10, the opening
    // quote, not the code within the text. A formula that stops too early is blamed one past its
    // last character: "REM" gives 4, and "a *= " with its trailing space gives 6. A wrong number
    // of arguments points at the function name. REM is reserved in any case, so Rem cannot be
    // assigned to.
    const BadFormula bad[] = {
        {"REM Subject", notescore::ERR_FORMULA_SYNTAX, 5, "found 'Subject'"},
        {"REM", notescore::ERR_FORMULA_SYNTAX, 4, "a text after REM"},
        {"1 + REM \"x\"", notescore::ERR_FORMULA_SYNTAX, 5, "found 'REM' (REM begins a remark"},
        {"x := REM \"x\"", notescore::ERR_FORMULA_SYNTAX, 6, "found 'REM'"},
        {"Rem := 1", notescore::ERR_FORMULA_SYNTAX, 5, "found ':='"},
        {"a *= ", notescore::ERR_FORMULA_SYNTAX, 6, "found the end of the formula"},
        {"a b", notescore::ERR_FORMULA_SYNTAX, 3, "found 'b'"},
        {"*= a", notescore::ERR_FORMULA_SYNTAX, 1, "expected a value, found '*='"},
        {"1 \"two\"", notescore::ERR_FORMULA_SYNTAX, 3, "found the text \"two\""},
        {"@DbLookup(a; 1)", notescore::ERR_FORMULA_UNKNOWN_FUNCTION, 1, "listed in docs/formulas.md"},
        {"@Text(1; \"Q2\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 10, "\"Q\" in \"Q2\" is not a format code"},
        {"@Text(1; \"D9\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 10, "D9 is not one of them"},
        {"@Text(1; \"F2C\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 10, "two number styles"},
        {"@Text(1; \"F16\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 10, "0 to 15 decimals"},
        {"@Text(1; \"D0D1\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 10, "the D code twice"},
        {"@Text(1; \"D0S3\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 10, "S3 (Today or Yesterday"},
        {"@Text(1; \"D0Z2\")", notescore::ERR_FORMULA_ARGUMENT_VALUE, 10, "carry no zone"},
        {"@Select(1)", notescore::ERR_FORMULA_ARGUMENTS, 1, "@Select does not take 1"},
        {"@Modulo(1)", notescore::ERR_FORMULA_ARGUMENTS, 1, "@Modulo does not take 1"},
        {"@IsMember(1; 2; 3)", notescore::ERR_FORMULA_ARGUMENTS, 1, "@IsMember does not take 3"},
    };
    for (const BadFormula& b : bad) {
        SCOPED_TRACE(b.source);
        notescore::FormulaError error;
        // An empty byte vector is how CompileFormulaBytes signals failure; the reason is in error
        // alone.
        EXPECT_TRUE(notescore::CompileFormulaBytes(b.source, &error).empty());
        EXPECT_EQ(error.status, b.status) << error.message;
        EXPECT_EQ(error.column, b.column) << error.message;
        EXPECT_NE(error.message.find(b.says), std::string::npos) << error.message;
    }
}

}  // namespace
