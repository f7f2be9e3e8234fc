// The ordinal operations 2040 FormulaCompile, 2045 FormulaDecompile, 2412 ComputeStart,
// 2429 ComputeEvaluate and 2413 ComputeEnd as the library calls them: blocks
// and computations are library objects, freed through the operations, and every failure
// path leaves nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formula_cell.h"
#include "formula_fixture.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/faults.h"
#include "notescore/formula.h"
#include "notescore/memory.h"
#include "notescore/status.h"

namespace {

using formula_test::Bytes;
using formula_test::T;
using notescore::Value;

// The same id the sample note carries, so that @NoteID gives NT00000123.
constexpr NoteId kNote = 0x123;

// Library objects alive apart from the open note the fixture holds.
std::vector<notescore::LiveObject> LibraryObjectsBesides(uint32_t note) {
    std::vector<notescore::LiveObject> others;
    for (const auto& object : notescore::LiveObjects()) {
        // The open note is itself a library object and would otherwise show up in every check, so
        // it is left out by its handle.
        if (object.owner == notescore::Owner::Library && object.handle != note) {
            others.push_back(object);
        }
    }
    return others;
}

// Puts the sample items into a real note in a database and opens it, so that the tests go through
// handles as a caller of the operations does. Each test has to free what it obtained, because
// TearDown audits what is left.
class FormulaOps : public ::testing::Test {
protected:
    void SetUp() override {
        notescore::ResetCore();
        database_ = notescore::CreateDatabase("formulas");
        // The modified time is a plain date here, unlike the 08:00 in the sample note, so the
        // expected value of @Modified is a date without a time.
        ASSERT_TRUE(notescore::AddNote(database_, kNote, T("2004-06-01 13:45:00"), T("2004-06-02")));
        // The loop binds to a member of a temporary note, which keeps the whole note alive until
        // the loop ends. Items are added as encoded bytes, type word included, without being
        // decoded and written again.
        for (const auto& item : formula_test::SampleNote().items) {
            ASSERT_TRUE(notescore::AddRawItem(database_, kNote, item.name, item.bytes));
        }
        ASSERT_EQ(NoteOpen(database_, kNote, 0, &note_), 0);
    }

    void TearDown() override {
        // The note has to be closed before the audit, since an open note counts as a library
        // object and would be reported as left behind.
        EXPECT_EQ(NoteClose(note_), 0);
        EXPECT_TRUE(notescore::LibraryLeftNothing()) << notescore::AuditReport();
    }

    // The cell as the row writer computes it; gives the result bytes, whether the note is
    // selected, and the first failure.
    Status Run(const std::string& source, std::vector<uint8_t>& result, int32_t* matches = nullptr) {
        // The bytes are copied inside the callback, so result does not depend on how long the
        // pointer handed to it stays valid.
        auto keep = [&](const uint8_t* bytes, uint32_t length) {
            result.assign(bytes, bytes + length);
            return Status{0};
        };
        return support::EvaluateFormula(source, note_, keep, matches);
    }

    uint32_t database_ = 0;
    uint32_t note_ = 0;
};

TEST_F(FormulaOps, ResultBlockIsTheTypeWordAndTheValue) {
    struct Expect {
        const char* formula;
        Value value;
    };
    // The rows cover single values, lists, ranges and a raw type. An item the note does not have
    // is no error: it gives the empty text with its type word. Expected values are encoded with
    // EncodeValue, so a wrong type is caught as well as wrong contents.
    const Expect cases[] = {
        {"Subject", Value::Text("Quarterly report")},
        {"@UpperCase(Tags)", Value::TextList({"RED", "GREEN", "BLUE"})},
        {"Amount * 2", Value::Number(25)},
        {"Counts + 1", Value::Numbers({2, 3, 4})},
        {"Ranged", Value::Numbers({1, 2}, {{5, 9}})},
        {"@Created", Value::Time(T("2004-06-01 13:45:00"))},
        {"@Created:@Modified", Value::Times({T("2004-06-01 13:45:00"), T("2004-06-02")})},
        {"Dates", Value::Times({T("2004-06-01"), T("2004-07-15")}, {{T("2004-01-01"), T("2004-12-31")}})},
        {"Blob", Value::Raw(formula_test::kRawType, {1, 2, 3})},
        {"@NoteID", Value::Text("NT00000123")},
        {"Missing", Value::Text("")},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.formula);
        std::vector<uint8_t> result;
        ASSERT_EQ(Run(c.formula, result), 0);
        EXPECT_EQ(result, Bytes(c.value));
    }
}

// A raw item keeps its bytes exactly as written, known type word or not: the formula that
// names it hands them back unchanged, malformed or with bytes past the layout, while an
// operator or @function given such a value refuses it.
TEST_F(FormulaOps, RawItemsComeBackAsWritten) {
    struct Raw {
        const char* name;
        uint16_t type;
        std::vector<uint8_t> bytes;
    };
    const Raw raws[] = {
        {"ShortTime", 0x0400, {0x01}},
        {"ShortNumber", 0x0300, {0x00, 0x00}},
        {"ListPastTheEnd", 0x0301, {0x05, 0x00, 0x03, 0x00, 0x00}},
        {"TextsPastTheEnd", 0x0501, {0x03, 0x00, 0x01}},
        {"NumberAndMore", 0x0300, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x99}},
        {"NoValue", 0x0400, {}},
    };
    for (const Raw& raw : raws) {
        SCOPED_TRACE(raw.name);
        ASSERT_TRUE(notescore::AddItem(database_, kNote, raw.name, Value::Raw(raw.type, raw.bytes)));
        // The type word is stored low byte first and the value's bytes follow: 0x0400 with the one
        // byte 0x01 is kept as 00 04 01. ItemLookup must therefore report a length of 3 for
        // ShortTime, as the type word is counted.
        std::vector<uint8_t> stored = {static_cast<uint8_t>(raw.type & 0xFF), static_cast<uint8_t>(raw.type >> 8)};
        stored.insert(stored.end(), raw.bytes.begin(), raw.bytes.end());
        const std::string name = raw.name;
        // 2062 ItemLookup: the type and length are those of the bytes as written.
        uint16_t type = 0;
        BlockId value{};
        uint32_t length = 0;
        ASSERT_EQ(ItemLookup(note_, name.c_str(), static_cast<uint16_t>(name.size()), nullptr, &type, &value, &length),
                  0);
        EXPECT_EQ(type, raw.type);
        EXPECT_EQ(length, stored.size());
        // Looks at the stored item directly, so a fault in how ItemLookup reports it can be told
        // from one in how it was written.
        const notescore::detail::StoredItem* item = notescore::detail::OpenNoteByHandle(note_)->FindItem(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->bytes, stored);
        // 2429 ComputeEvaluate: the item, alone or passed through, is its bytes.
        for (const std::string& formula : {name, "@If(1; " + name + "; 0)", "x := " + name + "; x"}) {
            // Three routes have to hand back the same bytes: the item alone, as the branch @If
            // picks, and through a variable. None of them may decode the value and encode it
            // again, which would lose trailing bytes or refuse a short value.
            std::vector<uint8_t> result;
            ASSERT_EQ(Run(formula, result), 0) << formula;
            EXPECT_EQ(result, stored) << formula;
        }
        for (const std::string& formula : {name + " + 1", "@Text(" + name + ")", "@Elements(" + name + ")",
                                           "@Unique(" + name + ")", name + " = " + name}) {
            std::vector<uint8_t> result;
            // Here the value has to be read as entries, so a bad layout is refused. That holds
            // even for @Elements, which only counts, and for an item compared with itself, where
            // both sides have identical bytes.
            EXPECT_EQ(Run(formula, result), notescore::ERR_FORMULA_TYPE) << formula;
        }
    }
}

// A formula that only names an item hands out the item's stored bytes without reading them
// into entries; what it gives must be what the item gives evaluated (through a variable).
TEST_F(FormulaOps, AnItemNamedAloneGivesWhatItsValueEvaluatedGives) {
    // Builds a list with the most entries allowed, of 0 to 6 bytes each: entry 0 is empty and
    // entry 8 is "i". The texts alone come to 196,602 bytes, so the value is also longer than 16
    // bits can count.
    std::vector<std::string> many;
    for (int i = 0; i < 65535; ++i) {
        many.push_back(std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)));
    }
    struct Item {
        const char* name;
        Value value;
    };
    // These items sit at the edges of the layouts: empty texts and lists, the longest entry, the
    // longest list, unknown types, and values cut short or followed by extra bytes. A short cut
    // that copies bytes is most likely to differ from real evaluation on these.
    const Item items[] = {
        {"EmptyText", Value::Text("")},
        {"NoEntries", Value::TextList({})},
        {"OneEntry", Value::TextList({"only"})},
        {"EmptyEntries", Value::TextList({"", "b", ""})},
        {"LongestEntry", Value::TextList({std::string(65535, 'x'), "y"})},
        {"MostEntries", Value::TextList(many)},
        {"ListAndMore", Value::Raw(0x0501, {0x01, 0x00, 0x01, 0x00, 'a', 'z'})},
        {"TextTypeOnly", Value::Raw(0x0500, {})},
        {"Zero", Value::Number(0)},
        {"Zeros", Value::Numbers({0, 0}, {{1, 2}})},
        {"Times", Value::Times({T("2004-06-01")}, {{T("2004-01-01"), T("2004-12-31")}})},
        {"Other", Value::Raw(0x7777, {9})},
        {"ListPastItsBytes", Value::Raw(0x0501, {0x05, 0x00, 0x03, 0x00, 'a'})},
        {"ListCountCut", Value::Raw(0x0501, {0x01})},
        {"TimeCut", Value::Raw(0x0400, {0x01, 0x02})},
        {"TimesCut", Value::Raw(0x0401, {0x02, 0x00, 0x00, 0x00, 0x01})},
    };
    for (const Item& item : items) {
        ASSERT_TRUE(notescore::AddItem(database_, kNote, item.name, item.value));
    }
    // Well-formed items of the sample note are checked along with the edge cases, and Missing
    // covers a name with no item behind it.
    std::vector<std::string> names = {"Subject", "Tags", "Amount", "Due", "Dates", "Blob", "Missing"};
    for (const Item& item : items) {
        names.push_back(item.name);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> alone, evaluated;
        // Both start at -1, so if one route sets the selection result and the other leaves it
        // alone, the comparison below shows it.
        int32_t aloneMatches = -1, evaluatedMatches = -1;
        Status aloneStatus = Run(name, alone, &aloneMatches);
        // The two statuses are compared with each other and not with 0: an item that fails one way
        // must fail the same way by the other route.
        EXPECT_EQ(aloneStatus, Run("x := " + name + "; x", evaluated, &evaluatedMatches));
        EXPECT_EQ(alone, evaluated);
        EXPECT_EQ(aloneMatches, evaluatedMatches);
        const notescore::detail::StoredItem* stored = notescore::detail::OpenNoteByHandle(note_)->FindItem(name);
        // Stored bytes can be compared only where an item exists; Missing evaluates successfully
        // but FindItem gives null for it.
        if (aloneStatus == 0 && stored != nullptr) {
            EXPECT_EQ(alone, std::vector<uint8_t>(stored->bytes));
        }
    }
    std::vector<uint8_t> result;
    int32_t matches = -1;
    ASSERT_EQ(Run("Zero", result, &matches), 0);
    EXPECT_EQ(matches, 0);  // a number's entries decide, even when it is named alone
}

TEST_F(FormulaOps, CompileReportsThePositionThroughTheOutParameters) {
    const char source[] = "Unable to decompile formula.\n";
    // An arbitrary mark: it must still be there after the failed compile, which shows that the
    // handle is written only on success.
    uint32_t formula = 77;
    uint16_t length = 0, status = 0, line = 0, column = 0, offset = 0, size = 0;
    EXPECT_EQ(FormulaCompile(nullptr, 0, source, static_cast<uint16_t>(std::strlen(source)), &formula, &length, &status,
                             &line, &column, &offset, &size),
              notescore::ERR_FORMULA_SYNTAX);
    EXPECT_EQ(status, notescore::ERR_FORMULA_SYNTAX);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 8);
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(formula, 77u);
    // Any of the five may be null.
    EXPECT_EQ(FormulaCompile(nullptr, 0, "@Bad", 4, &formula, &length, nullptr, &line, nullptr, nullptr, nullptr),
              notescore::ERR_FORMULA_UNKNOWN_FUNCTION);
    EXPECT_EQ(FormulaCompile(nullptr, 0, "1", 1, nullptr, &length, nullptr, nullptr, nullptr, nullptr, nullptr),
              notescore::ERR_BAD_ARGUMENT);
    EXPECT_EQ(FormulaCompile(nullptr, 0, nullptr, 3, &formula, &length, nullptr, nullptr, nullptr, nullptr, nullptr),
              notescore::ERR_BAD_ARGUMENT);
    // The length bounds the text: what follows it is not read.
    ASSERT_EQ(
        FormulaCompile(nullptr, 0, "1 + 2 trailing", 5, &formula, &length, &status, &line, &column, &offset, &size), 0);
    // Status still held the earlier syntax error, so 0 here shows that a successful compile writes
    // it too.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(notescore::BlockContents(formula), notescore::CompileFormulaBytes("1 + 2"));
    // The 16-bit length given back is that of the whole compiled block.
    EXPECT_EQ(length, notescore::BlockContents(formula).size());
    EXPECT_EQ(OSFreeHandle(formula), 0);
}

TEST_F(FormulaOps, DecompileGivesCanonicalTextWithLengthAndNul) {
    // Lower-case @if, missing spaces and a text in braces are all put right in the canonical form:
    // the function gets its own spelling, operators get spaces and the text gets quotes. The item
    // name keeps the spelling it was written with.
    uint32_t compiled = notescore::HostCompileFormula("@if(amount>10;{big};\"small\")");
    ASSERT_NE(compiled, 0u);
    void* locked = OSLockHandle(compiled);
    uint32_t text = 0;
    uint16_t length = 0;
    ASSERT_EQ(FormulaDecompile(locked, 0, &text, &length), 0);
    const std::string expected = "@If(amount > 10; \"big\"; \"small\")";
    const char* chars = static_cast<const char*>(OSLockHandle(text));
    EXPECT_EQ(std::string(chars, length), expected);
    // The text ends in a NUL that length does not count, so the byte at index length can be read.
    EXPECT_EQ(chars[length], '\0');
    OSUnlockHandle(text);
    // The text block came from the library and goes back through OSFreeHandle, while the compiled
    // one came from a Host function and is returned through HostFreeBlock. Each is unlocked before
    // it is freed.
    OSFreeHandle(text);
    OSUnlockHandle(compiled);
    notescore::HostFreeBlock(compiled);
}

TEST_F(FormulaOps, DecompiledTextMustFitASixteenBitLength) {
    // Every quote of the braced text takes a backslash in the canonical form.
    uint32_t compiled = notescore::HostCompileFormula("{" + std::string(40000, '"') + "}");
    ASSERT_NE(compiled, 0u);
    uint32_t text = 0;
    uint16_t length = 0;
    EXPECT_EQ(FormulaDecompile(OSLockHandle(compiled), 0, &text, &length), notescore::ERR_FORMULA_TOO_LONG);
    OSUnlockHandle(compiled);
    notescore::HostFreeBlock(compiled);
    // The refusal must not leave behind a text block whose handle the caller was never given.
    EXPECT_TRUE(LibraryObjectsBesides(note_).empty()) << notescore::AuditReport();
}

TEST_F(FormulaOps, DamagedCompiledFormulasAreRefused) {
    std::vector<uint8_t> good = notescore::CompileFormulaBytes("Subject + \"!\"");
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> damages;
    damages.push_back({"a byte of the code", good});
    // Each kind of damage starts from its own copy of the good bytes and alters one thing.
    // Flipping a single bit third from the end leaves length and header as they were, so only a
    // check of the contents can notice it.
    damages.back().bytes[good.size() - 3] ^= 0x20;
    damages.push_back({"the magic", good});
    damages.back().bytes[0] = 'X';
    // A length claiming more than the block holds: nothing past the block may be read.
    damages.push_back({"the length", good});
    damages.back().bytes[8] = 0xF0;
    damages.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    damages.push_back({"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 5)});
    damages.push_back({"empty", {}});
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // The block is made exactly as long as the damaged bytes, so a length field that claims
        // more points past its end. For the empty case the size is 0.
        uint32_t block = notescore::HostAllocBlock(d.bytes.data(), d.bytes.size(), "damaged formula");
        void* locked = OSLockHandle(block);
        uint32_t text = 0, computation = 0;
        uint16_t length = 0;
        EXPECT_EQ(FormulaDecompile(locked, 0, &text, &length), notescore::ERR_FORMULA_CORRUPT);
        EXPECT_EQ(ComputeStart(0, locked, &computation), notescore::ERR_FORMULA_CORRUPT);
        OSUnlockHandle(block);
        notescore::HostFreeBlock(block);
        // Checked in every round, so that a leak is reported under the damage that caused it.
        EXPECT_TRUE(LibraryObjectsBesides(note_).empty()) << notescore::AuditReport();
    }
    uint32_t text = 0, computation = 0;
    // A null pointer is a bad argument, which is told apart from bytes that are there but damaged.
    EXPECT_EQ(FormulaDecompile(nullptr, 0, &text, nullptr), notescore::ERR_BAD_ARGUMENT);
    EXPECT_EQ(ComputeStart(0, nullptr, &computation), notescore::ERR_BAD_ARGUMENT);
}

TEST_F(FormulaOps, ComputationKeepsItsOwnCopyOfTheFormula) {
    uint32_t formula = 0;
    uint16_t length = 0;
    ASSERT_EQ(
        FormulaCompile(nullptr, 0, "Amount + 1", 10, &formula, &length, nullptr, nullptr, nullptr, nullptr, nullptr),
        0);
    uint32_t computation = 0;
    ASSERT_EQ(ComputeStart(0, OSLockHandle(formula), &computation), 0);
    OSUnlockHandle(formula);
    OSFreeHandle(formula);  // the library frees the formula before it ends the computation
    // Two passes show that evaluating does not use up the computation. Each pass yields a new
    // result block, which the caller has to free.
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t result = 0, resultLength = 0;
        // The three start at -1, a value none of them is expected to have, so a pass that left one
        // unwritten would fail.
        int32_t matches = -1, deleted = -1, modified = -1;
        ASSERT_EQ(ComputeEvaluate(computation, note_, &result, &resultLength, &matches, &deleted, &modified), 0);
        EXPECT_EQ(notescore::BlockContents(result), Bytes(Value::Number(13.5)));
        // Two bytes of type word and eight of the number.
        EXPECT_EQ(resultLength, 10u);
        // 13.5 is not zero, so the note counts as selected.
        EXPECT_EQ(matches, 1);
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(modified, 0);
        OSFreeHandle(result);
    }
    EXPECT_EQ(ComputeEnd(computation), 0);
}

TEST_F(FormulaOps, UnknownAndEndedHandlesAreRefused) {
    // This compiles, because a number added to a text is found only when the formula is evaluated.
    // It gives a computation that starts but cannot deliver a value.
    uint32_t formula = notescore::HostCompileFormula("1 + \"a\"");
    uint32_t computation = 0;
    ASSERT_EQ(ComputeStart(0, OSLockHandle(formula), &computation), 0);
    OSUnlockHandle(formula);
    notescore::HostFreeBlock(formula);
    uint32_t result = 0, length = 0;
    // A type error fails at evaluation and yields no block.
    EXPECT_EQ(ComputeEvaluate(computation, note_, &result, &length, nullptr, nullptr, nullptr),
              notescore::ERR_FORMULA_TYPE);
    EXPECT_EQ(ComputeEvaluate(computation, 0xBAD, &result, &length, nullptr, nullptr, nullptr),
              notescore::ERR_NOTE_INVALID);
    EXPECT_EQ(ComputeEvaluate(computation, note_, nullptr, &length, nullptr, nullptr, nullptr),
              notescore::ERR_BAD_ARGUMENT);
    // A note handle is not a computation.
    EXPECT_EQ(ComputeEnd(note_), notescore::ERR_COMPUTATION_INVALID);
    EXPECT_EQ(ComputeEvaluate(note_, note_, &result, &length, nullptr, nullptr, nullptr),
              notescore::ERR_COMPUTATION_INVALID);
    // None of the refused calls above may have ended the computation, so its first proper end
    // still succeeds. From then on the handle is invalid for both ending and evaluating.
    EXPECT_EQ(ComputeEnd(computation), 0);
    EXPECT_EQ(ComputeEnd(computation), notescore::ERR_COMPUTATION_INVALID);
    EXPECT_EQ(ComputeEvaluate(computation, note_, &result, &length, nullptr, nullptr, nullptr),
              notescore::ERR_COMPUTATION_INVALID);
    EXPECT_EQ(ComputeStart(0, nullptr, nullptr), notescore::ERR_BAD_ARGUMENT);
}

TEST_F(FormulaOps, InjectedFailuresReturnTheirStatusAndCreateNothing) {
    const Status injected = notescore::ERR_INJECTED_FAULT;
    const uint16_t ordinals[] = {ORDINAL_FormulaCompile, ORDINAL_ComputeStart, ORDINAL_ComputeEvaluate,
                                 ORDINAL_ComputeEnd};
    for (uint16_t ordinal : ordinals) {
        SCOPED_TRACE(ordinal);
        // The fault hits the first call of the ordinal and is then used up. That is why the second
        // ComputeEnd below succeeds without the fault being cleared.
        notescore::FailCall(ordinal, 1, injected);
        std::vector<uint8_t> result;
        Status status = Run("Subject", result);
        // ComputeEnd is the exception: when any of the others fails, the cell can still clean up
        // after itself, but when the end itself fails the computation stays alive and the test has
        // to release it.
        if (ordinal == ORDINAL_ComputeEnd) {
            // The failed end left the computation alive; a second end releases it.
            EXPECT_EQ(status, injected);
            auto live = LibraryObjectsBesides(note_);
            // This has to be an ASSERT, as front() on an empty vector is undefined.
            ASSERT_EQ(live.size(), 1u);
            EXPECT_EQ(live.front().kind, notescore::ObjectKind::Computation);
            EXPECT_EQ(ComputeEnd(live.front().handle), 0);
        } else {
            EXPECT_EQ(status, injected);
        }
        EXPECT_TRUE(LibraryObjectsBesides(note_).empty()) << notescore::AuditReport();
    }
    uint32_t compiled = notescore::HostCompileFormula("Subject");
    notescore::FailCall(ORDINAL_FormulaDecompile, 1, injected);
    uint32_t text = 0;
    uint16_t length = 0;
    EXPECT_EQ(FormulaDecompile(OSLockHandle(compiled), 0, &text, &length), injected);
    EXPECT_EQ(FormulaDecompile(notescore::BlockContents(compiled).data(), 0, &text, &length), 0);
    OSFreeHandle(text);
    OSUnlockHandle(compiled);
    notescore::HostFreeBlock(compiled);
}

}  // namespace
