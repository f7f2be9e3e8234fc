// The JSON reader the description loader reads through: strings, escapes, numbers, nesting,
// and every error with the line and column it is placed at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "json_reader.h"

using notescore::detail::JsonFailure;
using notescore::detail::JsonKind;
using notescore::detail::JsonReader;
using notescore::detail::TextPos;

namespace {

// Bytes a string holds as they stand, among them the ones next to those that end a plain
// run: space, '~', 0x7F and bytes of 0x80 and above (which a signed comparison would take
// for control bytes).
// count bytes of characters a string holds as they stand, bytes above 0x7F among them (the
// characters of two, three and four bytes); a character that would not fit whole gives way
// to ASCII, so that the text stays UTF-8 at every length.
std::string PlainBytes(std::size_t count) {
    static const char* const kPlain[] = {"a", " ", "\x7F", "\xC2\x80", "~", "\xE2\x82\xAC", "#", "\xF0\x9F\x98\x80",
                                         "!", "]"};
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < count; ++i) {
        std::string_view next = kPlain[i % (sizeof kPlain / sizeof kPlain[0])];
        bytes += bytes.size() + next.size() <= count ? next : std::string_view("x");
    }
    return bytes;
}

std::string FailureText(const JsonFailure& failure) {
    return "error " + std::to_string(failure.pos.line) + ":" + std::to_string(failure.pos.column) + ": " +
           failure.message;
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

// A string's bytes as a test writes them: printable ASCII as it is, the rest as \xNN.
std::string Shown(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            out += std::string("\\x") + digits[byte >> 4] + digits[byte & 0xF];
        }
    }
    return out;
}

// Any value through the reader's calls, in a short form: members with their places, numbers
// as %.17g, strings as Shown and, when one holds a \u0000, where the first stands.
std::string Walk(JsonReader& json) {
    switch (json.Peek()) {
        case JsonKind::Object: {
            json.BeginObject();
            std::string out = "{";
            std::string key;
            TextPos keyPos;
            while (json.NextMember(key, keyPos)) {
                out += Shown(key) + "@" + std::to_string(keyPos.line) + ":" + std::to_string(keyPos.column) + "=";
                out += Walk(json) + ";";
            }
            return out + "}";
        }
        case JsonKind::Array: {
            json.BeginArray();
            std::string out = "[";
            while (json.NextElement()) {
                out += Walk(json) + ";";
            }
            return out + "]";
        }
        case JsonKind::String: {
            std::string out = "\"" + Shown(json.ReadString()) + "\"";
            if (const TextPos* nul = json.LastStringNul()) {
                out += "(NUL@" + std::to_string(nul->line) + ":" + std::to_string(nul->column) + ")";
            }
            return out;
        }
        case JsonKind::Number: {
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", json.ReadNumber());
            return text;
        }
        case JsonKind::Bool: return json.ReadBool() ? "true" : "false";
        case JsonKind::Null: json.ReadNull(); return "null";
    }
    return "?";
}

std::string WalkAll(JsonReader& json) {
    try {
        std::string out = Walk(json);
        json.ExpectEnd();
        return out;
    } catch (const JsonFailure& failure) {
        return FailureText(failure);
    }
}

// The text as the reader reads it in memory, checked against the same text read from a file
// in pieces of several sizes, so that every token meets a piece's end somewhere.
std::string Read(const std::string& text) {
    JsonReader json(text);
    const std::string fromText = WalkAll(json);
    for (std::size_t chunk : {1, 2, 3, 7, 64}) {
        std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        if (file == nullptr) {
            break;  // an empty text has no stream
        }
        JsonReader fromFile(file, chunk);
        EXPECT_EQ(WalkAll(fromFile), fromText) << "read in pieces of " << chunk;
        std::fclose(file);
    }
    return fromText;
}

struct Case {
    std::string text;
    std::string read;  // as Read gives it: the value, or "error line:column: why"
};

void ExpectReads(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), c.read) << "reading " << Shown(c.text);
    }
}

TEST(JsonReaderTest, StringsAndTheirEscapes) {
    ExpectReads({
        {R"("")", R"("")"},
        {R"("plain text")", R"("plain text")"},
        {R"("\"\\\/\b\f\n\r\t")", R"(""\x5C/\x08\x0C\x0A\x0D\x09")"},
        {"\"caf\xC3\xA9 \xE5\xB1\xB1\xF0\x9F\x98\x80\"",
         R"("caf\xC3\xA9 \xE5\xB1\xB1\xF0\x9F\x98\x80")"},  // UTF-8 as it stands
        {R"("\u0041\u00e9\u20AC")", R"("A\xC3\xA9\xE2\x82\xAC")"},
        {R"("\u007F\u0080\u07FF\u0800\uFFFF")", R"("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF")"},
        {R"("\ud83d\ude00")", R"("\xF0\x9F\x98\x80")"},  // a surrogate pair is one character
        {R"("\uD800\uDC00\uDBFF\uDFFF")", R"("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF")"},
        {R"("a\u0000b\u0000")", R"("a\x00b\x00"(NUL@1:3))"},  // the first NUL is placed
        {R"(["\u0000", "x"])", R"(["\x00"(NUL@1:3);"x";])"},  // and forgotten at the next string
    });
}

TEST(JsonReaderTest, StringErrorsArePlacedWhereTheyStand) {
    const std::string lone =
        " (a lone surrogate is no character): write the character itself and save the description as UTF-8, "
        "or escape it as a \\u pair";
    ExpectReads({
        {R"("abc)", "error 1:1: string is not closed"},
        {R"(  "abc\)", "error 1:3: string is not closed"},
        {R"("ab\q")", "error 1:4: unknown escape \\q"},
        {R"("ab\u12G4")", "error 1:4: \\u must be followed by four hexadecimal digits"},
        {R"("ab\u12")", "error 1:4: \\u must be followed by four hexadecimal digits"},
        {R"("\ud83d")", "error 1:2: a high surrogate must be followed by a \\u low surrogate" + lone},
        {R"("\ud83dx\ude00")", "error 1:2: a high surrogate must be followed by a \\u low surrogate" + lone},
        {R"("\ud83d\u0041")", "error 1:2: a high surrogate must be followed by a \\u low surrogate" + lone},
        {R"("\ud83d\uZZZZ")", "error 1:2: \\u must be followed by four hexadecimal digits"},
        {R"("x\ude00")", "error 1:3: a low surrogate without a high surrogate before it" + lone},
        {"\"tab\there\"", "error 1:5: control character in a string (write \\n, \\t or \\u00XX)"},
        {"[\"line\nbreak\"]", "error 1:7: control character in a string (write \\n, \\t or \\u00XX)"},
        {"{\"a\": 1, 'b': 2}", "error 1:10: expected a member name in double quotes, found '''"},
        {"{\"a\" 1}", "error 1:6: expected ':' after the member name, found '1'"},
    });
}

// Bytes that are not UTF-8 are placed at the first byte of the sequence at fault, in a member
// name as in a value, and whether the string holds escapes or not.
TEST(JsonReaderTest, TextThatIsNotUtf8IsRefusedWhereItStands) {
    const std::string why =
        "this text is not valid UTF-8 (a file saved as Latin-1 or Windows-1252 holds such bytes): "
        "save the description as UTF-8";
    ExpectReads({
        {"\"caf\xE9\"", "error 1:5: " + why},  // Latin-1 "é"
        {"[\"ok\", \"Gr\xF6\xDF"
         "e\"]",
         "error 1:11: " + why},  // Latin-1 "öß"
        {"{\"Gr\xF6\xDF"
         "e\": 1}",
         "error 1:5: " + why},                              // in a member name
        {"\"a\\n\xE9\"", "error 1:5: " + why},              // after an escape
        {"\"\xE5\xB1\"", "error 1:2: " + why},              // a sequence cut short by the quote
        {"\"\xE5\xB1\\n\"", "error 1:2: " + why},           // or by an escape
        {"\"x\xB1\"", "error 1:3: " + why},                 // a stray continuation byte
        {"\"\xC0\xAF\"", "error 1:2: " + why},              // an overlong "/"
        {"\"\xED\xA0\x80\"", "error 1:2: " + why},          // a surrogate written as bytes
        {"\"\xF4\x90\x80\x80\"", "error 1:2: " + why},      // past U+10FFFF
        {"\"\xC3\xA9\xF0\x9F\x98\"", "error 1:4: " + why},  // a four-byte sequence cut short
    });
}

TEST(JsonReaderTest, Numbers) {
    ExpectReads({
        {"0", "0"},
        {"-0", "-0"},
        {"12", "12"},
        {"-12.5e-3", "-0.012500000000000001"},
        {"1E2", "100"},
        {"1e+2", "100"},
        {"0.1", "0.10000000000000001"},
        {"123456789012345", "123456789012345"},  // whole numbers of up to 15 digits, read directly
        {"1234567890123456", "1234567890123456"},
        {"12345678901234567890", "1.2345678901234567e+19"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"5e-324", "4.9406564584124654e-324"},
        {"[1,-2.5,3e1]", "[1;-2.5;30;]"},
    });
}

TEST(JsonReaderTest, NumberErrorsArePlacedWhereTheyStand) {
    const std::string range =
        "number out of range (numbers are 8-byte doubles: at most about 1.8E+308, at least about 2.2E-308)";
    const std::string hex = "(hexadecimal is written as a string: \"0x1F\")";
    ExpectReads({
        {"01", "error 1:1: a number must not start with 0 " + hex},
        {"-", "error 1:1: expected a number, found the end of the text"},
        {"-a", "error 1:1: expected a number, found 'a'"},
        {"[1.]", "error 1:4: expected a digit after the decimal point"},
        {"1.e5", "error 1:3: expected a digit after the decimal point"},
        {"1e", "error 1:3: expected a digit in the exponent"},
        {" 1e+", "error 1:5: expected a digit in the exponent"},
        {"1x", "error 1:1: malformed number " + hex},
        {"0x1F", "error 1:1: malformed number " + hex},
        {"2.5E-3x", "error 1:1: malformed number " + hex},
        {"1.8e308", "error 1:1: " + range},
        {"[0, -1e-400]", "error 1:5: " + range},
    });
}

TEST(JsonReaderTest, ContainersWordsAndTheirErrors) {
    ExpectReads({
        {"{}", "{}"},
        {"[]", "[]"},
        {R"({"a": [true, false, null], "b": {"c": {}}})", "{a@1:2=[true;false;null;];b@1:28={c@1:34={};};}"},
        {"[1 2]", "error 1:4: expected ',' or ']' after an array element, found '2'"},
        {"[1,]", "error 1:4: expected a value after ',', found ']'"},
        {"[1", "error 1:3: expected ',' or ']' after an array element, found the end of the text"},
        {"{\"a\": 1 \"b\": 2}", "error 1:9: expected ',' or '}' after an object member, found '\"'"},
        {"{\"a\": 1,}", "error 1:9: expected a member name in double quotes, found '}'"},
        {"{\"a\": }", "error 1:7: expected a value, found '}'"},
        {"{\"a\": 1, \"a\": 2}", "error 1:10: duplicate member \"a\""},
        {"[tru]", "error 1:2: expected a value, found ']'"},
        {"nul", "error 1:1: expected a value, found the end of the text"},
        {"falsy", "error 1:1: expected a value, found 'y'"},
        {"[+1]", "error 1:2: expected a value, found '+'"},
        {"[\x01]", "error 1:2: expected a value, found byte 0x01"},
        {"[\xC3\xA9]", "error 1:2: expected a value, found byte 0xC3"},
        {"", "error 1:1: expected a value, found the end of the text"},
        {"{} {}", "error 1:4: unexpected '{' after the end of the description"},
        {"[] x", "error 1:4: unexpected 'x' after the end of the description"},
    });
}

// Lines break only between tokens; a column counts bytes from the line's start (a tab and a
// carriage return are one each), and a byte-order mark at the start is not counted.
TEST(JsonReaderTest, LinesAndColumns) {
    ExpectReads({
        {"{\n  \"a\": 1,\n\t\"b\": 2\n}", "{a@2:3=1;b@3:2=2;}"},
        {"{\r\n \"a\": 1,\r\n \"b\": x}", "error 3:7: expected a value, found 'x'"},
        {"\xEF\xBB\xBF{\"a\": 1}", "{a@1:2=1;}"},
        {"\xEF\xBB\xBF[1,]", "error 1:4: expected a value after ',', found ']'"},
        {"\xEF\xBB", "error 1:1: expected a value, found byte 0xEF"},
        {"[\n\n\n   \"\\u0000\"]", R"(["\x00"(NUL@4:5);])"},
        {"[1,\n 2,\n 3\n\n 4]", "error 5:2: expected ',' or ']' after an array element, found '4'"},
    });
}

TEST(JsonReaderTest, DuplicateMembersAmongFewAndManyAndInUncheckedObjects) {
    std::string many = "{";
    for (int i = 0; i < 40; ++i) {  // past the few keys compared one by one
        many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    }
    const std::string at = "error 1:" + std::to_string(many.size() + 1) + ": ";
    EXPECT_EQ(Read(many + "\"k39\": 0}"), at + "duplicate member \"k39\"");
    EXPECT_EQ(Read(many + "\"k3\": 0}"), at + "duplicate member \"k3\"");
    EXPECT_EQ(Read(many + "\"K3\": 0}").substr(0, 3), "{k0");  // names are compared exactly

    // An object whose reader checks the names itself lets them repeat.
    const std::string text = R"({"a": 1, "a": 2})";
    JsonReader json(text);
    json.BeginObject(false);
    std::string key;
    TextPos pos;
    std::vector<std::string> members;
    while (json.NextMember(key, pos)) {
        members.push_back(key + "@" + std::to_string(pos.column) + "=" + std::to_string(int(json.ReadNumber())));
    }
    EXPECT_EQ(members, (std::vector<std::string>{"a@2=1", "a@10=2"}));
}

// Containers nest 256 deep at most; the one past that is refused where it opens.
TEST(JsonReaderTest, NestingIsLimited) {
    std::string walked = "[]";
    for (int depth = 2; depth <= 256; ++depth) {
        walked = "[" + walked + ";]";
    }
    EXPECT_EQ(Read(std::string(256, '[') + std::string(256, ']')), walked);
    EXPECT_EQ(Read(std::string(257, '[') + std::string(257, ']')), "error 1:257: values nest too deeply");
    const std::string objects = "{\"a\": {}}";  // two deep
    EXPECT_EQ(Read(std::string(254, '[') + objects + std::string(254, ']')).substr(0, 4), "[[[[");
    EXPECT_EQ(Read(std::string(255, '[') + objects + std::string(255, ']')), "error 1:262: values nest too deeply");
}

}  // namespace
