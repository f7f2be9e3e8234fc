// The core's characters: cuts within a byte count, the tail of a text cut elsewhere, and
// names equal ignoring case whose bytes differ in number.
#include <gtest/gtest.h>

#include <string>

#include "utf8_text.h"

namespace {

using namespace notescore;

TEST(Utf8Text, CutsWithinAByteCountFallBetweenCharacters) {
    const std::string text =
        "a\xC3\xA9\xE5\xB1\xB1\xF0\x9F\x98\x80"
        "b";  // a é 山 😀 b: 1+2+3+4+1 bytes
    const std::size_t cut[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11, 11};
    for (std::size_t max = 0; max < sizeof cut / sizeof cut[0]; ++max) {
        EXPECT_EQ(utf8::CutWithin(text, max), cut[max]) << "max " << max;
        // The same text cut after max bytes by someone else loses the character cut short.
        EXPECT_EQ(utf8::WithoutCutTail(text.substr(0, max)), cut[max]) << "cut at " << max;
    }
    // Invalid bytes are characters of their own: cut after any of them.
    EXPECT_EQ(utf8::CutWithin("\x80\x80\x80\x80", 2), 2u);
    EXPECT_EQ(utf8::WithoutCutTail("ab\xFF"), 3u);
    EXPECT_EQ(utf8::WithoutCutTail("ab\x80\x80"), 4u);
    EXPECT_EQ(utf8::CountChars("a\xE5\xB1"
                               "b\xFF\xC3\xA9"),
              6u);  // a, E5, B1, b, FF, é
}

TEST(Utf8Text, NamesMatchByTheLowercaseOfEachCharacter) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Größe", "GRÖßE", true},
        {"Größe", "GRÖẞE", true},  // the capital sharp s is two bytes more
        {"\xE2\x84\xAA"
         "elvin",
         "kelvin", true},            // the Kelvin sign lowercases to "k"
        {"Größe", "GROSSE", false},  // no full folding: "ß" is not "ss"
        {"a\xFF", "A\xFF", true},    // an invalid byte matches only itself
        {"a\xFF", "a\xFE", false},
        {"Ab", "Abc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(utf8::FoldName(c.a) == utf8::FoldName(c.b), c.same) << c.a << " / " << c.b;
    }
}

}  // namespace
