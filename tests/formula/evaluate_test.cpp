// The language against a small note: every operator and @function, list semantics, each
// result type, and the statuses of evaluation failures.
#include <gtest/gtest.h>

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

// Evaluates formulas against one sample note under a fixed clock and compares type and content
// with the expected Value. Cases holds the formulas that succeed, and a table of Failure rows
// holds those that compile but fail while running. The fixture resets the core, sets the clock
// before each test and goes back to the system clock afterwards. Other tests run compiled bytes
// directly, damage them, grow lists and texts past their limits, and evaluate with no note at all.
const std::vector<Case>& Cases() {
    // Operators pair lists by position, and the shorter list repeats its last entry: Counts +
    // (10:20) is 1+10, 2+20, 3+20, so 11, 22, 23. Comparisons pair the same way and give 1 if one
    // pair holds: (1:2) = (3:2) is true through 2 = 2, but (1:2) = (2:1) is false. The colon binds
    // before unary minus, so -1:2 is -1, -2. A time without a date wraps at midnight, 23:00 plus
    // 7200 seconds being 01:00. @Adjust carries surplus days onward: one month after 31 January
    // 2004 is 31 February, which becomes 2 March.
    static const std::vector<Case> cases = {
        // literals
        {"\"abc\"", Value::Text("abc")},
        {"{a \"b\" c}", Value::Text("a \"b\" c")},
        {"123", Value::Number(123)},
        {"1.5", Value::Number(1.5)},
        {"1E3", Value::Number(1000)},
        {"[2004-06-01]", Value::Time(T("2004-06-01"))},
        {"[2004-06-01 13:45:00]", Value::Time(T("2004-06-01 13:45:00"))},
        {"[13:45]", Value::Time(T("13:45"))},
        // items keep their own type; names are case-insensitive; a missing item is ""
        {"Subject", Value::Text("Quarterly report")},
        {"sUBJECT", Value::Text("Quarterly report")},
        {"Missing", Value::Text("")},
        {"Tags", Texts({"red", "green", "blue"})},
        {"Amount", Value::Number(12.5)},
        {"Counts", Numbers({1, 2, 3})},
        {"Ranged", Value::Numbers({1, 2}, {{5, 9}})},
        {"Dates", Value::Times({T("2004-06-01"), T("2004-07-15")}, {{T("2004-01-01"), T("2004-12-31")}})},
        {"Blob", Value::Raw(formula_test::kRawType, {1, 2, 3})},
        // statements and temporary variables
        {"x := 2; x * 3", Value::Number(6)},
        {"Amount := 1; amount", Value::Number(1)},
        {"x := Ranged; x", Value::Numbers({1, 2}, {{5, 9}})},
        {"x := 1; x := x + 1; x", Value::Number(2)},
        {"x := 5", Value::Number(5)},
        {"1; 2;", Value::Number(2)},
        // list concatenation binds tightest
        {"1:2:3", Numbers({1, 2, 3})},
        {"\"a\":\"b\"", Texts({"a", "b"})},
        {"Tags:\"x\"", Texts({"red", "green", "blue", "x"})},
        {"[2004-06-01]:[13:45]", Value::Times({T("2004-06-01"), T("13:45")})},
        {"-1:2", Numbers({-1, -2})},
        {"2 * 1:2", Numbers({2, 4})},
        // unary operators
        {"-Counts", Numbers({-1, -2, -3})},
        {"!0", Value::Number(1)},
        {"!5", Value::Number(0)},
        {"!(0:1)", Numbers({1, 0})},
        // arithmetic, precedence, associativity
        {"2 * 3 + 4", Value::Number(10)},
        {"2 + 3 * 4", Value::Number(14)},
        {"(2 + 3) * 4", Value::Number(20)},
        {"7 / 2", Value::Number(3.5)},
        {"10 - 4 - 3", Value::Number(3)},
        {"12 / 2 / 3", Value::Number(2)},
        {"\"a\" + \"b\"", Value::Text("ab")},
        {"Tags + \"!\"", Texts({"red!", "green!", "blue!"})},
        {"Counts * 10", Numbers({10, 20, 30})},
        {"Counts + (10:20)", Numbers({11, 22, 23})},
        {"(10:20) - Counts", Numbers({9, 18, 17})},
        {"Missing + \"x\"", Value::Text("x")},
        // comparisons: one number, 1 when any pair holds
        {"1 = 1", Value::Number(1)},
        {"1 = 2", Value::Number(0)},
        {"1 != 2", Value::Number(1)},
        {"1 < 2", Value::Number(1)},
        {"2 > 1", Value::Number(1)},
        {"2 <= 2", Value::Number(1)},
        {"3 >= 4", Value::Number(0)},
        {"\"a\" < \"b\"", Value::Number(1)},
        {"\"a\" = \"A\"", Value::Number(0)},
        {"Tags = \"green\"", Value::Number(1)},
        {"Tags = \"pink\"", Value::Number(0)},
        {"Tags != \"red\"", Value::Number(1)},
        {"(1:2) = (3:2)", Value::Number(1)},
        {"(1:2) = (2:1)", Value::Number(0)},
        {"Missing = \"\"", Value::Number(1)},
        {"[2004-06-01] < [2004-06-02]", Value::Number(1)},
        {"@Created = [2004-06-01 13:45:00]", Value::Number(1)},
        // logic
        {"1 & 0", Value::Number(0)},
        {"1 | 0", Value::Number(1)},
        {"(1:0) & 1", Numbers({1, 0})},
        {"1 < 2 & 2 < 3", Value::Number(1)},
        {"0 & 1 | 1", Value::Number(1)},
        // time arithmetic: seconds
        {"[2004-06-01 13:45:00] + 60", Value::Time(T("2004-06-01 13:46:00"))},
        {"60 + [2004-06-01 23:59:30]", Value::Time(T("2004-06-02 00:00:30"))},
        {"[2004-06-01 00:00:00] - 1", Value::Time(T("2004-05-31 23:59:59"))},
        {"[2004-06-01] + 86400", Value::Time(T("2004-06-02"))},
        {"[2004-06-01] + 3600", Value::Time(T("2004-06-01 01:00:00"))},
        {"[23:00] + 7200", Value::Time(T("01:00"))},
        {"[2004-06-02] - [2004-06-01]", Value::Number(86400)},
        {"[2004-06-01 12:00:00] - [2004-06-01]", Value::Number(43200)},
        // @If evaluates only the branch it takes
        {"@If(Amount > 10; \"big\"; \"small\")", Value::Text("big")},
        {"@If(0; 1; 0; 2; 3)", Value::Number(3)},
        {"@If(0; 1; 1; 2; 3)", Value::Number(2)},
        {"@If(1; \"yes\"; 1 / 0)", Value::Text("yes")},
        {"@If(0:1; \"any\"; \"none\")", Value::Text("any")},
        // conversions
        {"@Text(1.5)", Value::Text("1.5")},
        {"@Text(Counts)", Texts({"1", "2", "3"})},
        {"@Text([2004-06-01])", Value::Text("06/01/2004")},
        {"@Text(@Created)", Value::Text("06/01/2004 13:45:00")},
        {"@Text(Subject)", Value::Text("Quarterly report")},
        {"@TextToNumber(\" 12.5 \")", Value::Number(12.5)},
        {"@TextToNumber(\"1\":\"-2e1\":\".5\")", Numbers({1, -20, 0.5})},
        // lists
        {"@Sum(Counts; 4)", Value::Number(10)},
        {"@Sum(Amount)", Value::Number(12.5)},
        {"@Elements(Tags)", Value::Number(3)},
        {"@Elements(\"\")", Value::Number(0)},
        {"@Elements(Missing)", Value::Number(0)},
        {"@Elements(Amount)", Value::Number(1)},
        {"@Elements(Ranged)", Value::Number(3)},
        {"@Subset(Tags; 2)", Texts({"red", "green"})},
        {"@Subset(Tags; -1)", Value::Text("blue")},
        {"@Subset(Tags; 10)", Texts({"red", "green", "blue"})},
        {"@Subset(Counts; 1)", Value::Number(1)},
        {"@Subset(Dates; -1)", Value::Time(T("2004-07-15"))},
        {"@Implode(Tags)", Value::Text("red green blue")},
        {"@Implode(Tags; \", \")", Value::Text("red, green, blue")},
        {"@Explode(\"a b,c;d\")", Texts({"a", "b", "c", "d"})},
        {"@Explode(\"a--b\"; \"-\")", Texts({"a", "b"})},
        {"@Explode(\"a--b\"; \"-\"; 1)", Texts({"a", "", "b"})},
        {"@Explode(\"\")", Value::Text("")},
        {"@Unique(\"a\":\"b\":\"a\")", Texts({"a", "b"})},
        {"@Unique(1:1)", Value::Number(1)},
        // text
        {"@UpperCase(Subject)", Value::Text("QUARTERLY REPORT")},
        {"@LowerCase(\"ReD\":\"BLUE\")", Texts({"red", "blue"})},
        {"@ProperCase(\"jOHN smith-jones\")", Value::Text("John Smith-Jones")},
        {"@Trim(Name)", Value::Text("john SMITH")},
        {"@Trim(\" a \":\"\":\" b\")", Texts({"a", "b"})},
        {"@Left(Subject; 4)", Value::Text("Quar")},
        {"@Left(Subject; \" \")", Value::Text("Quarterly")},
        {"@Left(Subject; \"zz\")", Value::Text("")},
        {"@Left(Subject; 99)", Value::Text("Quarterly report")},
        {"@Right(Subject; 3)", Value::Text("ort")},
        {"@Right(Subject; \" \")", Value::Text("report")},
        {"@Right(Tags; 2)", Texts({"ed", "en", "ue"})},
        {"@Length(Subject)", Value::Number(16)},
        {"@Length(Tags)", Numbers({3, 5, 4})},
        {"@Contains(Subject; \"report\")", Value::Number(1)},
        {"@Contains(Subject; \"Report\")", Value::Number(0)},
        {"@Contains(Tags; \"x\":\"ee\")", Value::Number(1)},
        {"@Begins(Subject; \"Quart\")", Value::Number(1)},
        {"@Begins(Subject; \"report\")", Value::Number(0)},
        {"@Ends(Subject; \"port\")", Value::Number(1)},
        {"@Ends(\"a\"; \"longer\")", Value::Number(0)},
        {"@NewLine", Value::Text("\n")},
        // the note
        {"@IsAvailable(Subject)", Value::Number(1)},
        {"@IsAvailable(missing)", Value::Number(0)},
        {"x := 1; @IsAvailable(x)", Value::Number(1)},
        {"@Created", Value::Time(T("2004-06-01 13:45:00"))},
        {"@Modified", Value::Time(T("2004-06-02 08:00:00"))},
        {"@NoteID", Value::Text("NT00000123")},
        // time functions
        {"@Now", Value::Time(T("2010-03-04 05:06:07"))},
        {"@Today", Value::Time(T("2010-03-04"))},
        {"@Date(2004; 6; 1)", Value::Time(T("2004-06-01"))},
        {"@Date(2004; 6; 1; 13; 45; 0)", Value::Time(T("2004-06-01 13:45:00"))},
        {"@Date(@Created)", Value::Time(T("2004-06-01"))},
        {"@Year(Due)", Value::Number(2004)},
        {"@Month(Dates)", Numbers({6, 7})},
        {"@Day(@Created)", Value::Number(1)},
        {"@Day([13:45])", Value::Number(-1)},
        {"@Adjust([2004-01-31]; 0; 1; 0; 0; 0; 0)", Value::Time(T("2004-03-02"))},
        {"@Adjust([2004-06-01 13:45:00]; 1; 0; 0; 1; 15; 0)", Value::Time(T("2005-06-01 15:00:00"))},
        {"@Adjust([2004-03-01]; 0; 0; -1; 0; 0; 0)", Value::Time(T("2004-02-29"))},
        // numbers
        {"@Abs(-3:2)", Numbers({3, 2})},
        {"@Round(2.5)", Value::Number(3)},
        {"@Round(-2.5)", Value::Number(-3)},
        {"@Round(1234; 100)", Value::Number(1200)},
        {"@Max(Counts)", Value::Number(3)},
        {"@Max(1:5; 3)", Numbers({3, 5})},
        {"@Min(Counts; 2)", Numbers({1, 2, 2})},
        {"@Min(4; 2; 3)", Value::Number(2)},
        {"@True", Value::Number(1)},
        {"@False", Value::Number(0)},
        {"@true + @FALSE", Value::Number(1)},
    };
    return cases;
}

// The test framework builds a new fixture for each test, so no test sees a note or core state left
// by another.
class FormulaEvaluate : public ::testing::Test {
protected:
    void SetUp() override {
        // LibraryLeftNothing looks at the whole core, so anything left by an earlier test would be
        // blamed on this one.
        notescore::ResetCore();
        // @Now and @Today can be compared with literals only while the clock stands still. The
        // time of day is not midnight, so the two give different results.
        notescore::SetClock(T("2010-03-04 05:06:07"));
    }
    // Later tests in the same program would otherwise go on seeing the year 2010.
    void TearDown() override { notescore::UseSystemClock(); }

    // Built with the fixture object, before SetUp runs, and passed to the evaluator by address.
    notescore::detail::StoredNote note_ = formula_test::SampleNote();
};

// The formulas run in table order on one note. "Amount := 1; amount" comes before rows that still
// expect the item Amount to be 12.5, so the table also shows that an assignment makes a temporary
// variable and never changes the note, and that variables do not outlive their formula.
TEST_F(FormulaEvaluate, EachFormulaGivesItsValueAndType) {
    for (const Case& c : Cases()) {
        // Names the formula in the output of a failed check, which would otherwise show only the
        // line in this loop.
        SCOPED_TRACE(c.formula);
        notescore::FormulaError error;
        Value result;
        // Fatal, since after a failing status there is no meaningful result to compare. A wrong
        // type or content below is only recorded, and the loop goes on to the next formula.
        ASSERT_EQ(notescore::EvaluateFormula(c.formula, &note_, result, &error), 0) << error.message;
        // Checked apart from the content, so a failure shows whether the type or the data is
        // wrong.
        EXPECT_EQ(result.type, c.expected.type);
        // Both values go through the same conversion to bytes, so texts, numbers, times, ranges
        // and raw data all share one comparison.
        EXPECT_EQ(Bytes(result), Bytes(c.expected));
    }
    // Asked once after the loop, so it covers all the evaluations together. A failure here does
    // not say which formula left something behind.
    EXPECT_TRUE(notescore::LibraryLeftNothing()) << notescore::AuditReport();
}

// Compiles once and evaluates the bytes without the source. Tags has three entries, so the
// condition 3 > 2 holds and @Implode joins them with slashes.
TEST_F(FormulaEvaluate, CompiledBytesEvaluateAsTheSourceDoes) {
    std::vector<uint8_t> bytes =
        notescore::CompileFormulaBytes("@If(@Elements(Tags) > 2; @Implode(Tags; \"/\"); \"\")");
    Value result;
    ASSERT_EQ(notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), &note_, result), 0);
    EXPECT_EQ(Bytes(result), Bytes(Value::Text("red/green/blue")));
    // Flips a single bit in the middle of the compiled form. The evaluator must notice the change
    // and give a status, not run the altered formula to some other value.
    bytes[bytes.size() / 2] ^= 0x40;
    EXPECT_EQ(notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), &note_, result),
              notescore::ERR_FORMULA_CORRUPT);
}

// A formula that is valid as source but cannot be evaluated, with the status that reports why.
struct Failure {
    const char* formula;
    Status status;
};

TEST_F(FormulaEvaluate, EvaluationFailuresGiveTheirStatus) {
    // Operands are paired before they are checked, so Counts / (1:0) gets through 1/1 and fails on
    // 2/0. @TextToNumber needs the whole text to be a number with at least one digit, which rules
    // out "12abc", "." and "-.e3", and it refuses "inf". A date minus a time of day has no common
    // basis and is a type error. Adding 86400 seconds to 9999-12-31 goes one day past the last
    // date. 1e308 * 10 is too large for a double and gets a status instead of an infinite result.
    const Failure failures[] = {
        {"1 + \"a\"", notescore::ERR_FORMULA_TYPE},
        {"\"a\" - \"b\"", notescore::ERR_FORMULA_TYPE},
        {"\"a\" * 2", notescore::ERR_FORMULA_TYPE},
        {"-\"a\"", notescore::ERR_FORMULA_TYPE},
        {"!Subject", notescore::ERR_FORMULA_TYPE},
        {"1:\"a\"", notescore::ERR_FORMULA_TYPE},
        {"1 < \"a\"", notescore::ERR_FORMULA_TYPE},
        {"\"a\" & 1", notescore::ERR_FORMULA_TYPE},
        {"Blob + 1", notescore::ERR_FORMULA_TYPE},
        {"Blob = Blob", notescore::ERR_FORMULA_TYPE},
        {"@Text(Blob)", notescore::ERR_FORMULA_TYPE},
        {"@If(\"x\"; 1; 2)", notescore::ERR_FORMULA_TYPE},
        {"@UpperCase(1)", notescore::ERR_FORMULA_TYPE},
        {"@Sum(\"1\")", notescore::ERR_FORMULA_TYPE},
        {"@Year(1)", notescore::ERR_FORMULA_TYPE},
        {"@Implode(Counts)", notescore::ERR_FORMULA_TYPE},
        {"[2004-06-01] - [13:45]", notescore::ERR_FORMULA_TYPE},
        {"1 / 0", notescore::ERR_FORMULA_DIVISION_BY_ZERO},
        {"Counts / (1:0)", notescore::ERR_FORMULA_DIVISION_BY_ZERO},
        {"@TextToNumber(\"abc\")", notescore::ERR_FORMULA_NOT_A_NUMBER},
        {"@TextToNumber(\"12abc\")", notescore::ERR_FORMULA_NOT_A_NUMBER},
        {"@TextToNumber(\"inf\")", notescore::ERR_FORMULA_NOT_A_NUMBER},
        {"@TextToNumber(\"\")", notescore::ERR_FORMULA_NOT_A_NUMBER},
        {"@TextToNumber(\".\")", notescore::ERR_FORMULA_NOT_A_NUMBER},
        {"@TextToNumber(\"-.e3\")", notescore::ERR_FORMULA_NOT_A_NUMBER},
        {"@Subset(Tags; 0)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"@Round(1; 0)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"@Date(2004; 13; 1)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"@Date([13:45])", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"[9999-12-31] + 86400", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"@Adjust([2004-06-01]; 9000; 0; 0; 0; 0; 0)", notescore::ERR_FORMULA_ARGUMENT_VALUE},
        {"1e308 * 10", notescore::ERR_FORMULA_EVALUATION},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.formula);
        // New for each row, so its status at the end of the loop belongs to this formula alone.
        notescore::FormulaError error;
        Value result;
        EXPECT_EQ(notescore::EvaluateFormula(f.formula, &note_, result, &error), f.status) << error.message;
        // The error struct reports compile failures only. A zero here together with the nonzero
        // return value shows that the formula compiled and failed while running.
        EXPECT_EQ(error.status, 0) << "compiles: " << error.message;
    }
}

TEST_F(FormulaEvaluate, ListsStopAtTheLayoutLimit) {
    // x doubles to 32,768 entries; once more would be one past what a list holds.
    std::string formula = "x := \"a\":\"a\"";
    // The list starts with 2 entries and doubles 14 times: 2 * 16,384 = 32,768. Each step adds
    // just one short statement, so the source stays small while the value grows.
    for (int i = 0; i < 14; ++i) {
        formula += "; x := x:x";
    }
    Value result;
    // Counting inside the formula confirms the starting size on which the next two checks rest.
    ASSERT_EQ(notescore::EvaluateFormula(formula + "; @Elements(x)", &note_, result), 0);
    EXPECT_EQ(Bytes(result), Bytes(Value::Number(32768)));
    // One more doubling would make 65,536 entries, one more than a list may hold.
    EXPECT_EQ(notescore::EvaluateFormula(formula + "; x := x:x", &note_, result), notescore::ERR_FORMULA_TOO_LARGE);
    // 32,768 entries plus the first 32,767 make exactly 65,535, so the largest list allowed must
    // still succeed.
    EXPECT_EQ(notescore::EvaluateFormula(formula + "; x := x:@Subset(x; 32767)", &note_, result), 0);
    // The last statement is an assignment, and its value is the formula's result, so the full list
    // can be counted here.
    EXPECT_EQ(result.texts.size(), 65535u);
    // Text grows past one value's limit by doubling.
    std::string text = "x := \"0123456789abcdef\"";
    // The text has 16 characters, and 12 doublings would bring it to 16 * 4,096 = 65,536. The +
    // joins two texts into one longer text, so this meets the limit on a single value and not the
    // one on the number of entries.
    for (int i = 0; i < 12; ++i) {
        text += "; x := x + x";
    }
    EXPECT_EQ(notescore::EvaluateFormula(text, &note_, result), notescore::ERR_FORMULA_TOO_LARGE);
}

TEST_F(FormulaEvaluate, WithoutANoteItemsAreMissing) {
    Value result;
    // With a null note, Subject is the empty text like any missing item, and @NoteID gives the ID
    // of note 0. Joining the two leaves only the ID, which shows that both were evaluated without
    // an error.
    ASSERT_EQ(notescore::EvaluateFormula("Subject + @NoteID", nullptr, result), 0);
    EXPECT_EQ(Bytes(result), Bytes(Value::Text("NT00000000")));
}

}  // namespace
