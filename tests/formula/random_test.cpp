// Generated formulas and damaged blocks: whatever compiles, or whatever block the decoder
// accepts, decompiles to source that compiles to the very same bytes, and evaluating it
// ends with a value or a status (never a crash: run these under the sanitizers too).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "notescore/formula.h"
#include "notescore/status.h"

namespace {

// Every choice draws on one seeded engine, so a given build repeats the same formulas on each run.
// The standard fixes the engine's sequence but not how uniform_int_distribution uses it, so
// another standard library may yield other formulas for the same seed.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // Joins one to three statements with semicolons. Each is a remark, an assignment or a bare
    // expression, and the result has to compile, because the tests assert that.
    std::string Formula() {
        std::string out;
        int statements = Pick(3) + 1;
        for (int i = 0; i < statements; ++i) {
            if (i != 0) {
                out += Space() + ";" + Space();
            }
            if (Pick(6) == 0) {
                out += Choose({"REM", "rem"}) + Space() + Choose({"\"why\"", "{because}", "\"\""});
                continue;
            }
            // The targets x and Y meet the names x and y that Primary can read, so a variable may
            // be read before or after its assignment, and in another case.
            if (Pick(3) == 0) {
                out += Choose({"x", "Y", "total"}) + Space() + ":=" + Space();
            }
            out += Expression(0);
        }
        return out;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string Choose(std::vector<std::string> options) {
        return options[static_cast<std::size_t>(Pick(static_cast<int>(options.size())))];
    }

    // Two of the six options are empty, so tokens touch about a third of the time. That can change
    // the reading: * before a unary minus with no gap becomes the operator *-, which still
    // compiles.
    std::string Space() { return Choose({"", "", " ", "  ", "\n", "\t"}); }

    // Two of the seven draws reach the default and return an empty string, which tells the caller
    // to build something else. The empty text constant is two quote characters, so it cannot be
    // mistaken for that signal.
    std::string Primary() {
        switch (Pick(7)) {
            case 0:
                return Choose({"\"text\"", "\"\"", "{braced}", "\"q\\\"uote\"", "\"back\\\\slash\"", "{a;b}", "\"C2\"",
                               "{D1S0}", "\",F2\""});
            case 1: return Choose({"0", "1", "12.5", ".5", "1E3", "2e-2", "1e21", "123456789012"});
            case 2: return Choose({"[2004-06-01]", "[2004-06-01 13:45]", "[13:45:00.50]", "[1999-12-31T23:59:59]"});
            case 3:
                return Choose({"Subject", "tags", "AMOUNT", "Counts", "Ranged", "Dates", "Blob", "Missing", "x", "y"});
            case 4: return Choose({"@Now", "@Today", "@NoteID", "@Created", "@true", "@False", "@NewLine"});
            default: return "";
        }
    }

    std::string Operand(int depth) {
        std::string primary = Primary();
        return primary.empty() ? "(" + Expression(depth) + ")" : primary;
    }

    // Recursion ends because nested calls raise the depth: at depth 5 the result is a primary, or
    // 1 if none was drawn. At depths 0 to 4 a drawn primary ends the branch one time in three and
    // is otherwise dropped for a compound form.
    std::string Expression(int depth) {
        std::string primary = Primary();
        if (depth > 4 || (!primary.empty() && Pick(3) == 0)) {
            return primary.empty() ? "1" : primary;
        }
        switch (Pick(6)) {
            case 0: return "(" + Space() + Expression(depth + 1) + Space() + ")";
            case 1: return Choose({"-", "!"}) + Space() + Expression(depth + 1);
            case 2: {
                std::string op = Choose({":", "*", "/",  "+",   "-",   "=",  "!=",  "<>", "<",  ">",  "<=", ">=",
                                         "&", "|", "*=", "*!=", "*<>", "*<", "*>=", "*+", "*-", "**", "*/"});
                if (op == ":") {
                    // The operands of ":" are single values or parenthesised expressions.
                    return Operand(depth + 1) + Space() + op + Space() + Operand(depth + 1);
                }
                // No parentheses are added, so the compiler may group differently from the calls
                // that built the text: 1 + 2 joined by * to 3 reads as 1 + 2 * 3. The tests
                // compare bytes with bytes, so this does not matter.
                return Expression(depth + 1) + Space() + op + Space() + Expression(depth + 1);
            }
            default: {
                struct Fn {
                    const char* name;
                    int args;
                };
                static const Fn functions[] = {
                    {"@If", 3},        {"@if", 5},          {"@Text", 1},    {"@TextToNumber", 1}, {"@Sum", 2},
                    {"@Elements", 1},  {"@Subset", 2},      {"@Implode", 2}, {"@Explode", 1},      {"@UPPERCASE", 1},
                    {"@LowerCase", 1}, {"@ProperCase", 1},  {"@Trim", 1},    {"@Left", 2},         {"@Right", 2},
                    {"@Length", 1},    {"@Contains", 2},    {"@Begins", 2},  {"@Ends", 2},         {"@Date", 3},
                    {"@Year", 1},      {"@Month", 1},       {"@Day", 1},     {"@Adjust", 7},       {"@Abs", 1},
                    {"@Round", 2},     {"@Max", 1},         {"@Min", 3},     {"@Unique", 1},       {"@Integer", 1},
                    {"@Modulo", 2},    {"@Weekday", 1},     {"@Hour", 1},    {"@Minute", 1},       {"@Second", 1},
                    {"@IsMember", 2},  {"@IsNotMember", 2}, {"@Select", 3},  {"@Text", 2},
                };
                const Fn& fn = functions[Pick(static_cast<int>(sizeof functions / sizeof functions[0]))];
                std::string call = std::string(fn.name) + "(";
                for (int i = 0; i < fn.args; ++i) {
                    // A text constant as @Text's format must hold format codes to compile.
                    std::string argument = fn.args == 2 && std::string(fn.name) == "@Text" && i == 1
                                               ? Choose({"\"C2\"", "{D1S0}", "\",F2\"", "\"t1 z0\"", "x"})
                                               : Expression(depth + 1);
                    call += (i != 0 ? ";" + Space() : "") + argument;
                }
                return call + ")";
            }
        }
    }

    std::mt19937 random_;
};

// 32-bit FNV-1a, relying on unsigned wrap-around. It must agree with the decoder's own checksum,
// or resealed blocks would be refused before their structure is looked at.
uint32_t Checksum(const uint8_t* bytes, std::size_t size) {
    uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

// Rewrites the header's checksum so that damage reaches the decoder's structural checks.
void Reseal(std::vector<uint8_t>& bytes) {
    // The sum covers what follows the first 16 bytes, so a shorter block would make the
    // subtraction wrap.
    uint32_t sum = Checksum(bytes.data() + 16, bytes.size() - 16);
    for (int i = 0; i < 4; ++i) {
        // Stored in bytes 12 to 15, lowest byte first: 0x01020304 becomes 04 03 02 01.
        bytes[12 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
    }
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// caller's loop goes on.
void ExpectStableRoundTrip(const std::vector<uint8_t>& bytes, const notescore::detail::StoredNote& note) {
    std::string source;
    ASSERT_TRUE(notescore::DecompileFormulaBytes(bytes.data(), bytes.size(), source));
    notescore::FormulaError error;
    EXPECT_EQ(notescore::CompileFormulaBytes(source, &error), bytes) << source << "\n" << error.message;
    notescore::Value result;
    Status status = notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), &note, result);
    EXPECT_NE(status, notescore::ERR_FORMULA_CORRUPT) << source;
}

TEST(FormulaRandom, GeneratedFormulasRoundTripAndEvaluate) {
    Generator generator(20040601);
    auto note = formula_test::SampleNote();
    int compiled = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string formula = generator.Formula();
        SCOPED_TRACE(formula);
        notescore::FormulaError error;
        std::vector<uint8_t> bytes = notescore::CompileFormulaBytes(formula, &error);
        ASSERT_FALSE(bytes.empty()) << error.message;
        ++compiled;
        ExpectStableRoundTrip(bytes, note);
    }
    EXPECT_EQ(compiled, 3000);
}

TEST(FormulaRandom, DamagedBlocksAreRefusedOrReadBackExactly) {
    Generator generator(1234);
    // A second engine picks the damage, so changing how blocks are damaged does not shift the
    // generated formulas.
    std::mt19937 random(99);
    auto note = formula_test::SampleNote();
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> bytes = notescore::CompileFormulaBytes(generator.Formula());
        ASSERT_FALSE(bytes.empty());
        std::vector<uint8_t> damaged = bytes;
        int hits = std::uniform_int_distribution<int>(1, 3)(random);
        for (int h = 0; h < hits; ++h) {
            // Starting at 16 spares the header, whose damage would mostly be refused without
            // reaching the content checks.
            std::size_t at = std::uniform_int_distribution<std::size_t>(16, damaged.size() - 1)(random);
            // The new byte may equal the old one, and two hits may land on the same place, so now
            // and then the block is unchanged and is accepted.
            damaged[at] = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        Reseal(damaged);
        std::string source;
        if (notescore::DecompileFormulaBytes(damaged.data(), damaged.size(), source)) {
            ++accepted;
            SCOPED_TRACE(source);
            ExpectStableRoundTrip(damaged, note);
        } else {
            notescore::Value result;
            EXPECT_EQ(notescore::EvaluateFormulaBytes(damaged.data(), damaged.size(), &note, result),
                      notescore::ERR_FORMULA_CORRUPT);
        }
    }
    // Some damage lands in text or numbers and stays a sound formula; most is refused.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 3000);
}

TEST(FormulaRandom, ArbitrarySourceNeverBreaksTheCompiler) {
    const std::string alphabet = "ab1.E@({[]})\";:=!<>+-*/&|\\ \n\t2004-06:45xIfText";
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        std::string source;
        int length = std::uniform_int_distribution<int>(0, 40)(random);
        for (int c = 0; c < length; ++c) {
            source.push_back(alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)]);
        }
        notescore::FormulaError error;
        std::vector<uint8_t> bytes = notescore::CompileFormulaBytes(source, &error);
        if (bytes.empty()) {
            EXPECT_NE(error.status, 0) << source;
            // The reported span must lie inside the source, since a caller may use it to mark the
            // text. For a refused empty source both numbers must be 0.
            EXPECT_LE(error.offset + error.length, source.size()) << source;
        } else {
            std::string canonical;
            ASSERT_TRUE(notescore::DecompileFormulaBytes(bytes.data(), bytes.size(), canonical)) << source;
            EXPECT_EQ(notescore::CompileFormulaBytes(canonical), bytes) << source << " -> " << canonical;
        }
    }
}

}  // namespace
