// The JSON reader the description loader reads through: strings, escapes, numbers, nesting,
// and every error with the line and column it is placed at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "json_reader.h"

using notescore::detail::JsonFailure;
using notescore::detail::JsonKind;
using notescore::detail::JsonReader;

namespace {

// Bytes a string holds as they stand, among them the ones next to those that end a plain
// run: space, '~', 0x7F and bytes of 0x80 and above (which a signed comparison would take
// for control bytes).
std::string PlainBytes(std::size_t count) {
    static const char kPlain[] = {'a', ' ', '\x7F', '\x80', '\xFF', '~', '\xC3', '#', '!', ']'};
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += kPlain[i % sizeof kPlain];
    }
    return bytes;
}

std::string FailureText(const JsonFailure& failure) {
    return "error " + std::to_string(failure.pos.line) + ":" + std::to_string(failure.pos.column) + ": " + failure.message;
}

// The string at the start of `text` as ReadStringView (or ReadString) gives it, or its error.
std::string StringOrError(const std::string& text, bool asView = true) {
    JsonReader json(text);
    try {
        return asView ? std::string(json.ReadStringView()) : json.ReadString();
    } catch (const JsonFailure& failure) {
        return FailureText(failure);
    }
}

// A string's plain run ends at the first quote, backslash or control byte wherever it stands:
// at each offset of two 16-byte blocks, with plain bytes before it and another stop after,
// far from the text's end or near it (where the last bytes are tested one by one).
TEST(JsonReaderTest, PlainRunEndsAtTheFirstQuoteBackslashOrControlByteAtAnyOffset) {
    for (std::size_t offset = 0; offset < 32; ++offset) {
        for (std::size_t tail : {0, 40}) {
            SCOPED_TRACE("at offset " + std::to_string(offset) + ", " + std::to_string(tail) + " bytes after");
            const std::string before = PlainBytes(offset);
            const std::string after = PlainBytes(tail);
            // What follows the closing quote is not read, a quote and an escape among it.
            EXPECT_EQ(StringOrError("\"" + before + "\"\"\\" + after), before);
            const std::string escaped = "\"" + before + "\\t\\\"" + after + "\"";
            EXPECT_EQ(StringOrError(escaped), before + "\t\"" + after);
            EXPECT_EQ(StringOrError(escaped, false), before + "\t\"" + after);
            for (char control : {'\x00', '\x01', '\x1F'}) {
                EXPECT_EQ(StringOrError("\"" + before + std::string(1, control) + "\"" + after),
                          "error 1:" + std::to_string(offset + 2) +
                              ": control character in a string (write \\n, \\t or \\u00XX)");
            }
        }
    }
}

}  // namespace
