// The text functions on characters: tables of formulas with names in several scripts, each
// cut point of a text of one- to four-byte characters, invalid bytes, @Name's keywords, and
// item names beyond ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "notescore/audit.h"
#include "notescore/formula.h"
#include "notescore/status.h"
#include "utf8_text.h"

namespace {

using formula_test::Bytes;
using notescore::Value;

using formula_test::Case;
using formula_test::Numbers;
using formula_test::Texts;

// Each test gets its own fixture object, so note_ starts as a new sample note and the items added
// in SetUp do not pile up between tests.
class TextFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        notescore::ResetCore();
        formula_test::AddItem(note_, "Größe", Value::Text("XL"));
        formula_test::AddItem(note_, "Owner", Value::Text("CN=Jürgen Groß/OU=Vertrieb/O=Acme/C=DE"));
        // Bytes that are not UTF-8, as a raw value can hold them: each counts as a character.
        formula_test::AddItem(note_, "Raw",
                              Value::Text("a\xE5\xB1"
                                          "b\xFF"));
    }

    void ExpectAll(const std::vector<Case>& cases) { formula_test::ExpectValues(note_, cases); }

    notescore::detail::StoredNote note_ = formula_test::SampleNote();
};

// Counts are in characters, not bytes: Łódź Kraków has 11, so @LeftBack with 2 keeps 9 and
// @RightBack with 5 keeps the last 6. Given a text instead, @Left stops before its first
// occurrence and @LeftBack before its last, so a/b/c gives a and a/b. A list is cut element by
// element.
TEST_F(TextFunctions, CountAndCutByCharacters) {
    ExpectAll({
        {"@Left(\"Ännchen\"; 1)", Value::Text("Ä")},
        {"@Left(\"山田太郎\"; 2)", Value::Text("山田")},
        {"@Right(\"Ännchen\"; 1)", Value::Text("n")},
        {"@Right(\"Łódź\"; 2)", Value::Text("dź")},
        {"@Left(\"a/b/c\"; \"/\") : @Right(\"a/b/c\"; \"/\")", Texts({"a", "b/c"})},
        {"@LeftBack(\"Łódź Kraków\"; 2)", Value::Text("Łódź Krak")},
        {"@LeftBack(\"a/b/c\"; \"/\")", Value::Text("a/b")},
        {"@LeftBack(\"abc\"; 5) : @LeftBack(\"abc\"; \"x\")", Texts({"", ""})},
        {"@RightBack(\"Łódź Kraków\"; 5)", Value::Text("Kraków")},
        {"@RightBack(\"a/b/c\"; \"/\")", Value::Text("b/c")},
        {"@RightBack(\"abc\"; -1)", Value::Text("abc")},
        {"@Length(\"Jürgen Groß\")", Value::Number(11)},
        {"@Length(\"山田\" : \"😀x\" : \"\")", Numbers({2, 2, 0})},
        {"@Left(Tags; 2) : @RightBack(Tags; 3)", Texts({"re", "gr", "bl", "", "en", "e"})},
    });
}

// A numeric start says how many characters to skip; a text start is the place where that text is
// found. A positive count takes what follows, a negative one what comes before: in Łódź Kraków, 5
// and -3 take the last three of the first five characters. @MiddleBack finds its place from the
// end, so 3 and 2 start at ków and give kó. A start below zero acts as zero; one past the end, or
// a text not found, gives an empty text.
TEST_F(TextFunctions, MiddleCountsFromAPlaceOrAText) {
    ExpectAll({
        {"@Middle(\"North Carolina\"; 4; 6)", Value::Text("h Caro")},
        {"@Middle(\"Łódź Kraków\"; 2; 5)", Value::Text("dź Kr")},
        {"@Middle(\"Łódź Kraków\"; 5; -3)", Value::Text("dź ")},
        {"@Middle(\"Łódź Kraków\"; \" \"; 3)", Value::Text("Kra")},
        {"@Middle(\"Łódź Kraków\"; \"ó\"; \"ó\")", Value::Text("dź Krak")},
        {"@Middle(\"Łódź Kraków\"; \"K\"; -2)", Value::Text("ź ")},
        {"@Middle(\"Łódź\"; \"x\"; 2) : @Middle(\"Łódź\"; 1; \"x\") : @Middle(\"abc\"; 10; 2)", Texts({"", "", ""})},
        {"@Middle(\"abc\"; -3; 2) : @Middle(\"abc\"; 1; 99)", Texts({"ab", "bc"})},
        {"@MiddleBack(\"North Carolina\"; \"r\"; 4)", Value::Text("olin")},
        {"@MiddleBack(\"Łódź Kraków\"; 3; 2)", Value::Text("kó")},
        {"@MiddleBack(\"Łódź Kraków\"; 3; -2)", Value::Text("ra")},
        {"@MiddleBack(\"a-b-c\"; \"-\"; -1)", Value::Text("b")},
        {"@MiddleBack(\"a-b-c-d\"; \"-\"; \"x\")", Value::Text("")},
        {"@Middle(Tags; 1; 2)", Texts({"ed", "re", "lu"})},
    });
}

// Words count from 1, or from the end when negative; 0 and places outside the text give an empty
// text. @ReplaceSubstring does not search its own output, so aaa with a to aa ends at six letters,
// and where two search texts fit, the earlier one wins. When replacements run out it repeats the
// last, while @Replace, which compares whole elements and minds case, puts in an empty text.
TEST_F(TextFunctions, WordsReplacementsAndSplits) {
    ExpectAll({
        {"@Word(\"Anna Maria Łukasz\"; \" \"; 2)", Value::Text("Maria")},
        {"@Word(\"Anna Maria Łukasz\"; \" \"; -1)", Value::Text("Łukasz")},
        {"@Word(\"a b\"; \" \"; 3) : @Word(\"a b\"; \" \"; 0) : @Word(\"a b\"; \" \"; -3)", Texts({"", "", ""})},
        {"@Word(\"a,,b\"; \",\"; 3) : @Word(\"a::b\"; \"::\"; 2) : @Word(\"a b\"; \"\"; 1)", Texts({"b", "b", "a b"})},
        {"@Word(\"x y\" : \"p q\"; \" \"; 2)", Texts({"y", "q"})},
        {"@ReplaceSubstring(\"Müller & Söhne\"; \"ü\" : \"ö\"; \"ue\" : \"oe\")", Value::Text("Mueller & Soehne")},
        {"@ReplaceSubstring(\"aaa\"; \"a\"; \"aa\")", Value::Text("aaaaaa")},
        {"@ReplaceSubstring(\"abc\"; \"a\" : \"b\" : \"c\"; \"X\" : \"Y\")", Value::Text("XYY")},
        {"@ReplaceSubstring(\"ab\" : \"ba\"; \"ab\" : \"a\"; \"1\" : \"2\")", Texts({"1", "b2"})},
        {"@ReplaceSubstring(\"Groß\"; \"\"; \"x\")", Value::Text("Groß")},
        {"@Replace(\"rot\" : \"grün\" : \"blau\"; \"grün\" : \"blau\"; \"green\")", Texts({"rot", "green", ""})},
        {"@Replace(Tags; \"RED\"; \"x\")", Texts({"red", "green", "blue"})},
        {"@Explode(\"a·b c\"; \"·\")", Texts({"a", "b c"})},
        {"@Explode(\"山田 太郎,ÉMILE\")", Texts({"山田", "太郎", "ÉMILE"})},
        {"@Explode(\"é··e\"; \"·\"; 1)", Texts({"é", "", "e"})},
        {"@Contains(\"Jürgen\"; \"ürg\") : @Begins(\"Ännchen\"; \"Än\") : @Ends(\"Łódź\"; \"dź\")", Numbers({1, 1, 1})},
        {"@Trim(\"  Ærø   Ål  \") : @Implode(\"山\" : \"田\"; \"·\")", Texts({"Ærø Ål", "山·田"})},
    });
}

// Simple case mappings of every script: accented, Polish and Greek letters, a final sigma
// where a word ends, "ß" and its capital "ẞ", and the title case of a digraph.
TEST_F(TextFunctions, CaseCoversEveryAlphabet) {
    // ß becomes the single letter ẞ, not SS, so the number of characters stays the same. Capital
    // sigma becomes ς at the end of a word but σ when it stands alone, as ΣΑΣ ΣΕ Σ shows.
    // @ProperCase starts a new word after a hyphen but not after an apostrophe, and ǆ gets its
    // title form ǅ, not the full capital.
    ExpectAll({
        {"@UpperCase(\"Weiß-Müller\") : @LowerCase(\"GROẞ\")", Texts({"WEIẞ-MÜLLER", "groß"})},
        {"@UpperCase(\"Lefèvre ça\")", Value::Text("LEFÈVRE ÇA")},
        {"@UpperCase(\"Żółkiewska\")", Value::Text("ŻÓŁKIEWSKA")},
        {"@UpperCase(\"οδυσσέας\")", Value::Text("ΟΔΥΣΣΈΑΣ")},
        {"@LowerCase(\"ŻÓŁKIEWSKA ĘĄŚĆŃ\")", Value::Text("żółkiewska ęąśćń")},
        {"@LowerCase(\"ΟΔΥΣΣΕΑΣ\")", Value::Text("οδυσσεας")},
        {"@LowerCase(\"ΣΑΣ ΣΕ Σ\")", Value::Text("σας σε σ")},
        {"@LowerCase(\"ÉLODIE 山田\")", Value::Text("élodie 山田")},
        {"@ProperCase(\"mÜLLER gmbh\")", Value::Text("Müller Gmbh")},
        {"@ProperCase(\"élodie d'arc-lefèvre\")", Value::Text("Élodie D'arc-Lefèvre")},
        {"@ProperCase(\"ΟΔΥΣΣΕΑΣ ΕΛΥΤΗΣ\")", Value::Text("Οδυσσεας Ελυτης")},
        {"@ProperCase(\"ǆemal łukasz\")", Value::Text("ǅemal Łukasz")},
        {"@UpperCase(Tags) : @LowerCase(\"ÄÖÜ\")", Texts({"RED", "GREEN", "BLUE", "äöü"})},
    });
}

// A byte that begins no character is one character of its own, kept as it is.
TEST_F(TextFunctions, AnInvalidByteCountsAsOneCharacter) {
    // Raw holds a, E5, B1, b and FF. E5 would open a three-byte character, but b stands where its
    // third byte should be, so E5 and B1 count separately and the length is 5. The literals are
    // split before b or B because a hex escape takes in every hex digit after it.
    ExpectAll({
        {"@Length(Raw)", Value::Number(5)},
        {"@Left(Raw; 2)", Value::Text("a\xE5")},
        {"@Right(Raw; 1) : @Middle(Raw; 2; 2)", Texts({"\xFF",
                                                       "\xB1"
                                                       "b"})},
        {"@UpperCase(Raw)", Value::Text("A\xE5\xB1"
                                        "B\xFF")},
        {"@ProperCase(Raw)", Value::Text("A\xE5\xB1"
                                         "B\xFF")},
    });
}

// Case is ignored but ß is not spelled out: GRÖßE finds the item, Grösse does not.
TEST_F(TextFunctions, ItemAndVariableNamesBeyondAsciiIgnoreCase) {
    ExpectAll({
        {"Größe", Value::Text("XL")},
        {"GRÖßE + größe", Value::Text("XLXL")},
        {"@IsAvailable(GRÖßE) : @IsAvailable(Grösse)", Numbers({1, 0})},
        {"Straße := 1; STRAßE + straße", Value::Number(2)},
        {"Σύνολο := \"a\"; ΣΎΝΟΛΟ", Value::Text("a")},
    });
    // An item named twice in different case is listed once, under its first spelling.
    std::vector<notescore::FormulaItemName> names = notescore::FormulaItemNames("Größe + GRÖßE + Maß");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].name, "Größe");
    EXPECT_EQ(names[1].name, "Maß");
}

// Units are numbered from the left: ou=B/ou=C gives B for OU1 and C for OU2. Without labels the
// first part is the common name, the last the organisation and one between them a unit, while a
// single part is only a common name. An absent part gives an empty text. [Abbreviate] drops the
// labels CN, OU, O and C but keeps G= and S=.
TEST_F(TextFunctions, NameGivesThePartItsKeywordPicks) {
    ExpectAll({
        {"@Name([CN]; Owner) : @Name([O]; Owner) : @Name([OU1]; Owner) : @Name([C]; Owner)",
         Texts({"Jürgen Groß", "Acme", "Vertrieb", "DE"})},
        {"@Name([Abbreviate]; Owner)", Value::Text("Jürgen Groß/Vertrieb/Acme/DE")},
        {"@Name([OU2]; Owner) : @Name([G]; Owner)", Texts({"", ""})},
        {"@Name([OU2]; \"cn=A/ou=B/ou=C/o=D\") : @Name([oU1]; \"cn=A/ou=B/ou=C/o=D\")", Texts({"C", "B"})},
        {"@Name([CN]; \"Jürgen Groß/Vertrieb/Acme\") : @Name([OU1]; \"Jürgen Groß/Vertrieb/Acme\")",
         Texts({"Jürgen Groß", "Vertrieb"})},
        {"@Name([O]; \"Jürgen Groß/Vertrieb/Acme\") : @Name([C]; \"Jürgen Groß/Vertrieb/Acme\")", Texts({"Acme", ""})},
        {"@Name([OU1]; \"A/B\") : @Name([O]; \"Anna\") : @Name([CN]; \"Anna\")", Texts({"", "", "Anna"})},
        {"@Name([Abbreviate]; \"Anna/Acme\" : \"CN=A/G=Ann/S=Lee/O=X\")", Texts({"Anna/Acme", "A/G=Ann/S=Lee/X"})},
        {"@Name([S]; \"CN=A/G=Ann/S=Lee/O=X\") : @Name([CN]; \"CN=山田 太郎/O=例\")", Texts({"Lee", "山田 太郎"})},
    });
}

struct Failure {
    const char* formula;
    Status status;
};

TEST_F(TextFunctions, WrongTypesAreRefused) {
    const Failure failures[] = {
        {"@Middle(1; 1; 1)", notescore::ERR_FORMULA_TYPE},
        {"@Middle(\"a\"; Due; 1)", notescore::ERR_FORMULA_TYPE},
        {"@MiddleBack(\"a\"; 1; Blob)", notescore::ERR_FORMULA_TYPE},
        {"@LeftBack(\"a\"; Due)", notescore::ERR_FORMULA_TYPE},
        {"@Word(\"a\"; 1; 1)", notescore::ERR_FORMULA_TYPE},
        {"@Word(\"a\"; \" \"; \"1\")", notescore::ERR_FORMULA_TYPE},
        {"@ReplaceSubstring(\"a\"; 1; \"b\")", notescore::ERR_FORMULA_TYPE},
        {"@Replace(Counts; 1; 2)", notescore::ERR_FORMULA_TYPE},
        {"@Name([CN]; 1)", notescore::ERR_FORMULA_TYPE},
        {"@Length(Amount)", notescore::ERR_FORMULA_TYPE},
        {"@Explode(\"a\"; \" \"; \"x\")", notescore::ERR_FORMULA_TYPE},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.formula);
        notescore::FormulaError error;
        Value result;
        EXPECT_EQ(notescore::EvaluateFormula(f.formula, &note_, result, &error), f.status) << error.message;
        // The error must stay unset, which shows that the formula compiled and that the type was
        // refused only during evaluation.
        EXPECT_EQ(error.status, 0) << "compiles: " << error.message;
    }
    // A replacement that grows past what one text holds stops with the limit's status.
    Value result;
    // Each constant is short, but 300 letters replaced by 250 each would make 75,000 bytes.
    const std::string grows =
        "x := @ReplaceSubstring(\"" + std::string(300, 'a') + "\"; \"a\"; \"" + std::string(250, 'b') + "\"); x";
    EXPECT_EQ(notescore::EvaluateFormula(grows, &note_, result), notescore::ERR_FORMULA_TOO_LARGE);
}

TEST_F(TextFunctions, KeywordsAreRefusedOutsideNameWithTheListTheyComeFrom) {
    struct Refusal {
        const char* formula;
        Status status;
        const char* says;
    };
    // A keyword has one valid place, the first argument of @Name. Elsewhere it is a syntax error,
    // while a wrong or missing keyword in that place is an argument value error.
    const Refusal refusals[] = {
        {"@Name([Canonicalize]; Owner)", notescore::ERR_FORMULA_ARGUMENT_VALUE,
         "does not take [Canonicalize]; it takes [Abbreviate], [CN], [O], [OU1]"},
        {"@Name(\"CN\"; Owner)", notescore::ERR_FORMULA_ARGUMENT_VALUE,
         "@Name takes a keyword first, one of [Abbreviate]"},
        {"[CN]", notescore::ERR_FORMULA_SYNTAX, "[CN] is a keyword: only @Name takes one, as its first argument"},
        {"@Left([CN]; 1)", notescore::ERR_FORMULA_SYNTAX, "only @Name takes one"},
        {"@Name([CN])", notescore::ERR_FORMULA_ARGUMENTS, "@Name does not take 1 argument(s)"},
        {"@Name([CN]; Owner; Owner)", notescore::ERR_FORMULA_ARGUMENTS, "@Name does not take 3 argument(s)"},
        {"@Name([CN]; [O])", notescore::ERR_FORMULA_SYNTAX, "only @Name takes one"},
        {"Größe·x", notescore::ERR_FORMULA_SYNTAX, "unexpected character '·'"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.formula);
        notescore::FormulaError error;
        EXPECT_TRUE(notescore::CompileFormulaBytes(r.formula, &error).empty());
        EXPECT_EQ(error.status, r.status);
        // Looks for a fragment, so the rest of the message may change without breaking the row.
        EXPECT_NE(error.message.find(r.says), std::string::npos) << error.message;
    }
}

// A text of characters of one to four bytes, cut at every count and every place: each part is
// whole characters, and the parts put back together give the text.
TEST_F(TextFunctions, EveryCutFallsBetweenCharacters) {
    // The widths run 1, 2, 3, 4 twice over, 20 bytes for 8 characters, so a cut counted in bytes
    // would show.
    const std::string text = "aé山😀bß火🎉";
    // Counted in characters and kept by hand: it must change together with text.
    const int length = 8;
    // Returns the first text of the result, or an empty one if there is none. A failed status is
    // reported and the checks go on.
    auto evaluate = [&](const std::string& formula) {
        Value result;
        EXPECT_EQ(notescore::EvaluateFormula(formula, &note_, result), 0) << formula;
        return result.texts.empty() ? std::string() : result.texts.front();
    };
    // A new validator for each part keeps state from one part out of the next, and AtBoundary is
    // there to refuse a part that stops inside a character.
    auto valid = [](const std::string& part) {
        notescore::utf8::Validator check;
        return check.Feed(part.data(), part.size(), 0) && check.AtBoundary();
    };
    const std::string t = "\"" + text + "\"";
    // Runs one step past both ends: -1 must act as 0 and 9 as 8.
    for (int n = -1; n <= length + 1; ++n) {
        const std::string count = n < 0 ? "(-1)" : std::to_string(n);
        SCOPED_TRACE("n = " + count);
        std::string left = evaluate("@Left(" + t + "; " + count + ")");
        std::string rightBack = evaluate("@RightBack(" + t + "; " + count + ")");
        std::string leftBack = evaluate("@LeftBack(" + t + "; " + count + ")");
        std::string right = evaluate("@Right(" + t + "; " + count + ")");
        for (const std::string* part : {&left, &rightBack, &leftBack, &right}) {
            EXPECT_TRUE(valid(*part)) << *part;
        }
        // Each pair splits the text at one place: with n = 3, @Left gives the first three
        // characters and @RightBack the other five.
        EXPECT_EQ(left + rightBack, text);
        EXPECT_EQ(leftBack + right, text);
        EXPECT_EQ(notescore::utf8::CountChars(left), static_cast<std::size_t>(std::clamp(n, 0, length)));
        // This loop does not run for n = -1, so the minus sign put before count meets only digits.
        for (int from = 0; n >= 0 && from <= length; ++from) {
            const std::string at = std::to_string(from);
            const std::string ahead = evaluate("@Middle(" + t + "; " + at + "; " + count + ")");
            const std::string before = evaluate("@Middle(" + t + "; " + at + "; -" + count + ")");
            const std::string backAhead = evaluate("@MiddleBack(" + t + "; " + at + "; " + count + ")");
            const std::string backBefore = evaluate("@MiddleBack(" + t + "; " + at + "; -" + count + ")");
            // Each form must equal two simpler cuts. With from = 2 and n = 3, ahead is 山😀b, before
            // is aé because only two characters precede the place, backAhead is 火🎉 and backBefore
            // is 😀bß.
            EXPECT_EQ(ahead, evaluate("@Left(@RightBack(" + t + "; " + at + "); " + count + ")"));
            EXPECT_EQ(before, evaluate("@Right(@Left(" + t + "; " + at + "); " + count + ")"));
            EXPECT_EQ(backAhead, evaluate("@Left(@Right(" + t + "; " + at + "); " + count + ")"));
            EXPECT_EQ(backBefore, evaluate("@Right(@LeftBack(" + t + "; " + at + "); " + count + ")"));
            for (const std::string* part : {&ahead, &before, &backAhead, &backBefore}) {
                EXPECT_TRUE(valid(*part)) << *part;
            }
        }
    }
}

}  // namespace
