// What the core tells a person about a formula beyond its status: the items it names, and
// why it met a value of the wrong type on a document.
#include <gtest/gtest.h>

#include "notescore/database.h"
#include "notescore/formula.h"
#include "notescore/audit.h"

namespace {

using namespace notescore;

// Checks two aids for people who write formulas: the list of items a formula names, and the
// sentence that explains a type error on a given note. Names flattens the result of
// FormulaItemNames into one string such as "Price@1:6 Qty@1:17", so that spelling, order and
// position are compared at once. The second half builds a small database and matches the
// explanations word for word.
std::string Names(const std::string& source) {
    std::string out;
    for (const FormulaItemName& name : FormulaItemNames(source)) {
        out +=
            (out.empty() ? "" : " ") + name.name + "@" + std::to_string(name.line) + ":" + std::to_string(name.column);
    }
    return out;
}

TEST(FormulaItemNames, AreTheItemsNotTheVariablesEachOnceInSourceOrder) {
    // In the second row Price starts at column 6 and Qty at column 17. The later price differs
    // only in case, so it is the same item and the first spelling and position stay. A source that
    // does not compile gives no names.
    const struct {
        const char* source;
        const char* names;
    } cases[] = {
        {"Nett * 2", "Nett@1:1"},
        {"x := Price; x * Qty + price", "Price@1:6 Qty@1:17"},  // x is a variable, price the same item
        {"@If(@IsAvailable(Shipped); Shipped; \"not yet\")", "Shipped@1:18"},
        {"\"FY\" + @Text(@Year(Ordered))", "Ordered@1:20"},
        {"Amount;\n  Count", "Amount@1:1 Count@2:3"},
        {"@Now", ""},
        {"1 +", ""},  // does not compile
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(c.source), c.names) << c.source;
    }
}

class TypeFailureTest : public ::testing::Test {
protected:
    // The case tables rely on these exact items, as the explanations quote their values: the
    // number 3, the text "Ada", a list of 2 texts.
    void SetUp() override {
        ResetCore();
        db_ = CreateDatabase("t");
        // A fatal failure in SetUp also skips the test body, so no explanation is asked of a note
        // that was not added.
        ASSERT_TRUE(AddNote(db_, 4));
        AddItem(db_, 4, "Amount", Value::Number(3));
        AddItem(db_, 4, "Name", Value::Text("Ada"));
        AddItem(db_, 4, "Tags", Value::TextList({"a", "b"}));
        AddItem(db_, 4, "Due", Value::Time(TimeDate{}));
    }
    void TearDown() override { ResetCore(); }
    uint32_t db_ = 0;
};

TEST_F(TypeFailureTest, NamesTheOperandsAndWhatTheyAreInTheDocument) {
    // The explanation is about the smallest part that fails: for 1 + (Tags * 2) it quotes only
    // Tags * 2. With + it also offers a corrected formula, putting @Text around the number and
    // leaving the text alone.
    const struct {
        const char* source;
        const char* why;  // "" when the formula does not fail with a type error
    } cases[] = {
        {"Amount + Name",
         "in Amount + Name: Amount is the number 3 here and Name is the text \"Ada\" here; \"+\" adds two numbers, "
         "joins two texts, or adds seconds to a time; to join a number or a time to text, convert it with @Text: "
         "@Text(Amount) + Name"},
        {"\"Total: \" + Amount",
         "in \"Total: \" + Amount: Amount is the number 3 here; \"+\" adds two numbers, joins two texts, or adds "
         "seconds to a time; to join a number or a time to text, convert it with @Text: \"Total: \" + @Text(Amount)"},
        {"Nett * 2", "in Nett * 2: Nett is empty text here: this document has no item Nett; \"*\" takes two numbers"},
        {"x := Name; -x", "in -x: x is the text \"Ada\" here; \"-\" takes a number"},
        {"Amount > Name",
         "in Amount > Name: Amount is the number 3 here and Name is the text \"Ada\" here; \">\" compares two values "
         "of one type (texts, numbers or times); @Text converts a number or a time to text, @TextToNumber text to a "
         "number"},
        {"1 + (Tags * 2)",
         "in Tags * 2: Tags is a list of 2 texts here; \"*\" takes two numbers; @Text converts a "
         "number or a time to text, @TextToNumber text to a number"},
        {"\"a\" * 2",
         "in \"a\" * 2: \"a\" is the text \"a\" here and 2 is the number 2 here; \"*\" takes two numbers; "
         "@Text converts a number or a time to text, @TextToNumber text to a number"},
        {"Tags ** 2",
         "in Tags ** 2: Tags is a list of 2 texts here; a permuted operator pairs every entry of one "
         "list with every entry of the other, and \"*\" takes two numbers; @Text converts a number or a "
         "time to text, @TextToNumber text to a number"},
        {"Amount * 2", ""},
        {"Amount / 0", ""},  // a division by zero is no type error
    };
    for (const auto& c : cases) {
        // Compared whole, so a change to the wording of a message has to be made in this table
        // too.
        EXPECT_EQ(ExplainTypeFailure(db_, 4, c.source), c.why) << c.source;
    }
    // Only note 4 was added, so a formula that does fail on note 4 has nothing to be explained
    // against here.
    EXPECT_EQ(ExplainTypeFailure(db_, 8, "Amount + Name"), "") << "no such note";
}

}  // namespace
