// @Contains, @Begins, @Ends and @Unique on long lists give what the pairwise definition
// gives: long lists take a faster path than short ones, and both must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <unordered_set>

#include "formula_fixture.h"
#include "notescore/formula.h"
#include "notescore/status.h"

namespace {

using formula_test::Bytes;
using notescore::Value;

// Serves as the reference answer: every needle is tried on every text with plain string
// operations, stopping at the first hit. A name other than @Contains or @Begins is treated as
// @Ends, so a new function added to the tests needs its own branch here.
bool PairwiseMatch(const std::vector<std::string>& texts, const std::vector<std::string>& needles,
                   const std::string& function) {
    for (const std::string& text : texts) {
        for (const std::string& needle : needles) {
            // Without this skip the @Ends branch would compute text.size() - needle.size() in
            // unsigned arithmetic, wrap around, and make compare throw for a position past the
            // end. An empty needle gets through and hits every text, even an empty one.
            if (needle.size() > text.size()) {
                continue;
            }
            bool hit = function == "@Contains" ? text.find(needle) != std::string::npos
                       : function == "@Begins" ? text.compare(0, needle.size(), needle) == 0
                                               : text.compare(text.size() - needle.size(), needle.size(), needle) == 0;
            if (hit) {
                return true;
            }
        }
    }
    return false;
}

// Lengths run from minLength to maxLength inclusive: 3 and 9 give 3 + random() % 7. The alphabet
// must not be empty and maxLength must not be below minLength, or a modulo could be taken by zero.
std::vector<std::string> RandomTexts(std::mt19937& random, std::size_t count, const std::string& alphabet,
                                     std::size_t minLength, std::size_t maxLength) {
    std::vector<std::string> texts(count);
    for (std::string& text : texts) {
        std::size_t length = minLength + random() % (maxLength - minLength + 1);
        for (std::size_t i = 0; i < length; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
    }
    return texts;
}

// A failed evaluation is recorded with EXPECT because ASSERT cannot return from a function that
// gives a value. The caller then still compares whatever result holds, so one failure may be
// reported twice.
Value Evaluate(const std::string& formula, const notescore::detail::StoredNote& note) {
    Value result;
    notescore::FormulaError error;
    EXPECT_EQ(notescore::EvaluateFormula(formula, &note, result, &error), 0) << formula << ": " << error.message;
    return result;
}

TEST(FormulaLongLists, TextMatchesAgreeWithThePairwiseDefinition) {
    // The fixed seed gives the same lists on every run. One generator serves all shapes and
    // rounds, so adding or reordering a shape changes the lists of those after it.
    std::mt19937 random(20261222);
    struct Shape {
        const char* what;
        std::size_t texts, needles;
        std::string textAlphabet;
        std::string needleAlphabet;
        std::size_t needleMin, needleMax;
    };
    // The first shape makes only 12 pairs; the others make from 10,000 to 250,000. Tiny alphabets
    // make partial matches frequent, which is where a search can go astray. The last alphabet is
    // built with an explicit length of 4, since the string would otherwise end at its NUL.
    const Shape shapes[] = {
        {"few pairs", 3, 4, "abAB", "abAB", 1, 3},
        {"overlapping needles", 400, 300, "ab", "ab", 3, 9},
        {"case differs", 300, 300, "abc", "ABC", 2, 6},
        {"needles longer than texts", 200, 200, "ab", "ab", 12, 20},
        {"nothing shared", 500, 500, "abc", "xyz", 1, 4},
        {"an empty needle among them", 100, 100, "ab", "ab", 0, 3},
        {"bytes past ASCII and NULs", 300, 300, std::string("a\0\xFF\x80", 4), std::string("a\0\xFF\x80", 4), 1, 4},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        for (int round = 0; round < 5; ++round) {
            notescore::detail::StoredNote note;
            // Texts have 0 to 10 bytes, so empty ones occur, and needles of 12 to 20 bytes can
            // match none of them.
            auto texts = RandomTexts(random, shape.texts, shape.textAlphabet, 0, 10);
            auto needles = RandomTexts(random, shape.needles, shape.needleAlphabet, shape.needleMin, shape.needleMax);
            formula_test::AddItem(note, "Texts", Value::TextList(texts));
            formula_test::AddItem(note, "Needles", Value::TextList(needles));
            for (std::string function : {"@Contains", "@Begins", "@Ends"}) {
                bool expected = PairwiseMatch(texts, needles, function);
                EXPECT_EQ(Bytes(Evaluate(function + "(Texts; Needles)", note)), Bytes(Value::Number(expected ? 1 : 0)))
                    << function << " round " << round;
            }
        }
    }
}

// Matches a search must find through a shorter needle, placed among empty texts so that the
// lists are long.
TEST(FormulaLongLists, MatchesFoundThroughOverlaps) {
    struct Case {
        const char* function;
        std::string text;
        std::vector<std::string> needles;
        bool expected;
    };
    // Each row aims at one way of losing or inventing a match. For "abab", three bytes of "abac"
    // match before the fourth differs, and "bab" ends on that very byte, so it must still be
    // found. In the negative @Begins row "bc" is in the text but not at its start, and "abcd" is
    // longer than the text.
    const Case cases[] = {
        {"@Contains", "aaab", {"aab"}, true},      // the search falls back one byte
        {"@Contains", "abx", {"abc", "b"}, true},  // a needle ending inside a longer one
        {"@Contains", "abab", {"abac", "bab"}, true},
        {"@Contains", "abx", {"abc", "bc"}, false},
        {"@Contains", "xyz", {""}, true},  // the empty needle is in every text
        {"@Begins", "abc", {"abd", "ab"}, true},
        {"@Begins", "abc", {"bc", "abcd"}, false},
        {"@Ends", "xyz", {"xyw", "yz"}, true},
        {"@Ends", "xyz", {"xy", "wxyz"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.text);
        // The other 99 texts stay empty and contain nothing but the empty needle, so the text at
        // index 50 alone decides the rows with non-empty needles.
        std::vector<std::string> texts(100);
        texts[50] = c.text;
        notescore::detail::StoredNote note;
        formula_test::AddItem(note, "Texts", Value::TextList(texts));
        formula_test::AddItem(note, "Needles", Value::TextList(c.needles));
        EXPECT_EQ(Bytes(Evaluate(std::string(c.function) + "(Texts; Needles)", note)),
                  Bytes(Value::Number(c.expected ? 1 : 0)));
    }
}

TEST(FormulaLongLists, UniqueKeepsTheFirstOfEachInOrder) {
    notescore::detail::StoredNote note;
    std::vector<std::string> texts;
    std::vector<std::string> expected;
    std::vector<double> numbers;
    // 65535 is the most entries a list can hold. The numbers include both zeros: i = 0 gives 0 *
    // -1, which is -0, and i = 977 gives +0, because 977 % 3 is 2. As -0 comes first, it is the
    // one kept.
    for (std::size_t i = 0; i < 65535; ++i) {
        // Case counts: "Entry7" and "entry7" are two entries.
        texts.push_back((i % 2 == 0 ? "entry" : "Entry") + std::to_string((i * 7919) % 1500));
        numbers.push_back(static_cast<double>((i * 31) % 977) * (i % 3 == 0 ? -1 : 1));
    }
    for (const std::string& text : texts) {
        // The expected list grows in order of first sight by a linear search with exact equality,
        // so it shares no hashing or sorting with the path under test.
        if (std::find(expected.begin(), expected.end(), text) == expected.end()) {
            expected.push_back(text);
        }
    }
    std::vector<double> expectedNumbers;
    for (double d : numbers) {
        if (std::find(expectedNumbers.begin(), expectedNumbers.end(), d) == expectedNumbers.end()) {
            expectedNumbers.push_back(d);  // 0 and -0 are one entry, the first kept
        }
    }
    formula_test::AddItem(note, "Texts", Value::TextList(texts));
    formula_test::AddItem(note, "Numbers", Value::Numbers(numbers));
    EXPECT_EQ(Bytes(Evaluate("@Unique(Texts)", note)), Bytes(Value::TextList(expected)));
    EXPECT_EQ(Bytes(Evaluate("@Unique(Numbers)", note)), Bytes(Value::Numbers(expectedNumbers)));
    // A date, a time of day and a date with that time are three different entries, though their
    // parts coincide; only the second plain date is dropped.
    EXPECT_EQ(Bytes(Evaluate("@Unique([2004-06-01]:[13:45]:[2004-06-01]:[2004-06-01 13:45])", note)),
              Bytes(Value::Times(
                  {formula_test::T("2004-06-01"), formula_test::T("13:45"), formula_test::T("2004-06-01 13:45")})));
    EXPECT_EQ(Bytes(Evaluate("@Unique(0:(-0):1)", note)), Bytes(Value::Numbers({0, 1})));
}

// Keys a plain hash of their bits would send to one place: multiples of a standard set's
// bucket count, as times and as numbers' bits, each list holding every key twice; and NaNs,
// which equal nothing (a list of them is no result a formula may give).
TEST(FormulaLongLists, UniqueOfKeysChosenToCollideKeepsTheFirstOfEach) {
    const std::size_t count = 30000;
    // The set is asked for at least 60,000 buckets, room for both rounds of keys, and its actual
    // bucket count becomes the distance between keys. Where integers hash to themselves and the
    // bucket is the remainder, every key lands in bucket 0.
    const uint64_t stride = std::unordered_set<uint64_t>(2 * count).bucket_count();
    std::vector<TimeDate> times, expectedTimes;
    std::vector<double> numbers, expectedNumbers;
    // The second round repeats all keys in the same order, making 60,000 entries, still within the
    // list limit. Only the first round adds to the expected lists.
    for (std::size_t round = 0; round < 2; ++round) {
        for (std::size_t i = 1; i <= count; ++i) {
            uint64_t bits = i * stride;
            TimeDate t{{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)}};
            double d = 0;
            // The bits are copied, not converted, so that the number's own bit pattern is the
            // chosen key. Starting i at 1 keeps zero out, and distinct patterns of this size are
            // distinct positive numbers.
            std::memcpy(&d, &bits, sizeof d);
            times.push_back(t);
            numbers.push_back(d);
            if (round == 0) {
                expectedTimes.push_back(t);
                expectedNumbers.push_back(d);
            }
        }
    }
    std::vector<double> nans(count, std::nan(""));

    notescore::detail::StoredNote note;
    formula_test::AddItem(note, "Times", Value::Times(times));
    formula_test::AddItem(note, "Numbers", Value::Numbers(numbers));
    formula_test::AddItem(note, "NaNs", Value::Numbers(nans));
    EXPECT_EQ(Bytes(Evaluate("@Unique(Times)", note)), Bytes(Value::Times(expectedTimes)));
    EXPECT_EQ(Bytes(Evaluate("@Unique(Numbers)", note)), Bytes(Value::Numbers(expectedNumbers)));
    Value result;
    // No FormulaError is passed, so the returned status alone has to tell of the failure.
    EXPECT_EQ(notescore::EvaluateFormula("@Unique(NaNs)", &note, result, nullptr), notescore::ERR_FORMULA_EVALUATION);
}

}  // namespace
