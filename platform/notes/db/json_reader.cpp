/*
 * Reads JSON from text in memory, one token at a time, as the caller asks for what it expects
 * next. A container is opened by BeginObject or BeginArray and walked with NextMember or
 * NextElement until that returns false; after each true the caller must read the value before
 * asking again. A stack of frames, one per open container, remembers whether a comma is due and
 * which member names were seen. The read position and its line and column move together, so a
 * mismatch throws JsonFailure with a place in the text. ExpectEnd comes last, once the outermost
 * value is read.
 */
#include "json_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace notescore::detail {
namespace {

// Counts open objects and arrays together: 256 may be open at once, and opening one more fails.
constexpr std::size_t kMaxDepth = 256;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Code 0x20AC, for example, takes the three-byte branch and gives E2 82 AC. ReadString has already
// refused lone surrogates and joined pairs, so code is at most 0x10FFFF and four bytes suffice.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

const char* JsonKindName(JsonKind kind) {
    switch (kind) {
        case JsonKind::Null: return "null";
        case JsonKind::Bool: return "a boolean";
        case JsonKind::Number: return "a number";
        case JsonKind::String: return "a string";
        case JsonKind::Array: return "an array";
        case JsonKind::Object: return "an object";
    }
    return "a value";
}

JsonReader::JsonReader(std::string_view text) : text_(text) {
    // A byte-order mark is not part of the text.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
        // Only the offset moves: the mark takes up no column in reported places.
        pos_ = 3;
    }
}

// Control never comes back from here; Peek and ReadBool rely on that, ending on this call without
// a return value.
void JsonReader::Fail(const TextPos& pos, std::string message) const {
    throw JsonFailure{pos, std::move(message)};
}

// Columns count bytes, so a two-byte character moves the column by 2. A line starts after '\n'
// alone: in a "\r\n" pair the '\r' is just one more column.
void JsonReader::Advance() {
    if (At() == '\n') {
        ++here_.line;
        here_.column = 1;
    } else {
        ++here_.column;
    }
    ++pos_;
}

void JsonReader::SkipSpace() {
    while (!AtEnd() && (At() == ' ' || At() == '\t' || At() == '\n' || At() == '\r')) {
        Advance();
    }
}

std::string JsonReader::Describe() const {
    if (AtEnd()) {
        return "the end of the text";
    }
    auto c = static_cast<unsigned char>(At());
    // Control and non-ASCII bytes are shown in hexadecimal, such as byte 0xC3, since a single byte
    // of a longer character would garble the message.
    if (c < 0x20 || c >= 0x7F) {
        static const char digits[] = "0123456789ABCDEF";
        return std::string("byte 0x") + digits[c >> 4] + digits[c & 0xF];
    }
    return std::string("'") + static_cast<char>(c) + "'";
}

// Spaces are skipped first, so the place is where the next token starts, not where the last one
// ended.
TextPos JsonReader::Here() {
    SkipSpace();
    return here_;
}

// Judges by the first character and consumes nothing but spaces: "tru" still counts as a boolean
// here and fails in ReadBool.
JsonKind JsonReader::Peek() {
    SkipSpace();
    char c = At();
    switch (c) {
        case '{': return JsonKind::Object;
        case '[': return JsonKind::Array;
        case '"': return JsonKind::String;
        case 't':
        case 'f': return JsonKind::Bool;
        case 'n': return JsonKind::Null;
        default:
            if (c == '-' || IsDigit(c)) {
                return JsonKind::Number;
            }
            Fail(here_, "expected a value, found " + Describe());
    }
}

void JsonReader::Expect(char c, const char* what) {
    SkipSpace();
    if (At() != c) {
        Fail(here_, std::string("expected ") + what + ", found " + Describe());
    }
    Advance();
}

// The failure is placed at the word's start but describes the byte that differs: "nul1" is
// reported at its 'n', as found '1'. What follows the word is left for the next call to refuse.
void JsonReader::ExpectWord(std::string_view word) {
    TextPos start = here_;
    for (char c : word) {
        if (At() != c) {
            Fail(start, "expected a value, found " + Describe());
        }
        Advance();
    }
}

// Called before the bracket is consumed, so a nesting failure points at the bracket itself.
void JsonReader::Enter() {
    if (depth_ >= kMaxDepth) {
        Fail(here_, "values nest too deeply");
    }
    // Frames are kept for reuse, so reading many small objects allocates little.
    if (depth_ == frames_.size()) {
        frames_.emplace_back();
    }
    // Frames past depth_ are left over from closed containers, so both fields must be reset.
    // Adding a frame may move the others: hold no Frame reference across a call that enters a
    // container.
    Frame& frame = frames_[depth_++];
    frame.first = true;
    frame.keys.clear();
}

void JsonReader::BeginObject() {
    SkipSpace();
    if (At() != '{') {
        Fail(here_, "expected an object, found " + Describe());
    }
    Enter();
    Advance();
}

// Needs an open object. Returning false closes it, and from then on the innermost frame is the
// parent's.
bool JsonReader::NextMember(std::string& key, TextPos& keyPos) {
    Frame& frame = frames_[depth_ - 1];
    SkipSpace();
    if (frame.first) {
        if (At() == '}') {
            Advance();
            --depth_;
            return false;
        }
    } else {
        if (At() == '}') {
            Advance();
            --depth_;
            return false;
        }
        if (At() != ',') {
            Fail(here_, "expected ',' or '}' after an object member, found " + Describe());
        }
        Advance();
        SkipSpace();
    }
    frame.first = false;
    // This also refuses a trailing comma: in {"a":1,} the '}' stands where a name must.
    if (At() != '"') {
        Fail(here_, "expected a member name in double quotes, found " + Describe());
    }
    keyPos = here_;
    key = ReadString();
    if (std::find(frame.keys.begin(), frame.keys.end(), key) != frame.keys.end()) {
        Fail(keyPos, "duplicate member \"" + key + "\"");
    }
    frame.keys.push_back(key);
    Expect(':', "':' after the member name");
    return true;
}

void JsonReader::BeginArray() {
    SkipSpace();
    if (At() != '[') {
        Fail(here_, "expected an array, found " + Describe());
    }
    Enter();
    Advance();
}

bool JsonReader::NextElement() {
    Frame& frame = frames_[depth_ - 1];
    SkipSpace();
    if (At() == ']') {
        Advance();
        --depth_;
        return false;
    }
    if (!frame.first) {
        if (At() != ',') {
            Fail(here_, "expected ',' or ']' after an array element, found " + Describe());
        }
        Advance();
        SkipSpace();
        // Without this test [1,] would return true, and the fault would surface only when the
        // caller tried to read a value.
        if (At() == ']') {
            Fail(here_, "expected a value after ',', found ']'");
        }
    }
    frame.first = false;
    return true;
}

std::string JsonReader::ReadString() {
    SkipSpace();
    if (At() != '"') {
        Fail(here_, "expected a string, found " + Describe());
    }
    TextPos start = here_;
    Advance();
    lastNul_ = TextPos{0, 0};
    std::string out;
    for (;;) {
        if (AtEnd()) {
            Fail(start, "string is not closed");
        }
        char c = At();
        if (c == '"') {
            Advance();
            return out;
        }
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass for a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
            Fail(here_, "control character in a string (write \\n, \\t or \\u00XX)");
        }
        if (c != '\\') {
            // A run of plain characters holds no line break: append it at once.
            std::size_t end = pos_;
            while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' &&
                   static_cast<unsigned char>(text_[end]) >= 0x20) {
                ++end;
            }
            out.append(text_.data() + pos_, end - pos_);
            // Skips Advance, so the column must be moved here by the same byte count. The run
            // holds at least the character just tested, so the loop makes progress.
            here_.column += static_cast<int>(end - pos_);
            pos_ = end;
            continue;
        }
        TextPos escape = here_;
        Advance();
        char e = At();
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // Steps before reading each digit: it must start on the 'u' and ends on the fourth
                // digit, which the Advance after the switch then passes, as it does for one-letter
                // escapes.
                auto hex4 = [&]() {
                    unsigned value = 0;
                    for (int i = 0; i < 4; ++i) {
                        Advance();
                        int digit = HexValue(At());
                        if (digit < 0) {
                            Fail(escape, "\\u must be followed by four hexadecimal digits");
                        }
                        value = value * 16 + static_cast<unsigned>(digit);
                    }
                    return value;
                };
                unsigned code = hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    Advance();
                    if (At() != '\\' || pos_ + 1 >= text_.size() || text_[pos_ + 1] != 'u') {
                        Fail(escape, "a high surrogate must be followed by a \\u low surrogate");
                    }
                    Advance();
                    unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) {
                        Fail(escape, "a high surrogate must be followed by a \\u low surrogate");
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    Fail(escape, "a low surrogate without a high surrogate before it");
                }
                // Keeps the place of the first one only; the NUL itself still goes into the text.
                if (code == 0 && lastNul_.line == 0) {
                    lastNul_ = escape;
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                // A text that ends right after the backslash is an unclosed string, reported at
                // its opening quote.
                if (AtEnd()) {
                    Fail(start, "string is not closed");
                }
                Fail(escape, "unknown escape \\" + std::string(1, e));
        }
        Advance();
    }
}

// The grammar is checked by hand before the conversion, because from_chars alone would take forms
// JSON forbids, such as "01" or "1.".
double JsonReader::ReadNumber() {
    SkipSpace();
    TextPos start = here_;
    std::size_t begin = pos_;
    if (At() == '-') {
        Advance();
    }
    if (At() == '0') {
        Advance();
        if (IsDigit(At())) {
            Fail(start, "a number must not start with 0 (hexadecimal is written as a string: \"0x1F\")");
        }
    } else if (IsDigit(At())) {
        while (IsDigit(At())) Advance();
    } else {
        Fail(start, "expected a number, found " + Describe());
    }
    if (At() == '.') {
        Advance();
        if (!IsDigit(At())) {
            Fail(here_, "expected a digit after the decimal point");
        }
        while (IsDigit(At())) Advance();
    }
    if (At() == 'e' || At() == 'E') {
        Advance();
        if (At() == '+' || At() == '-') Advance();
        if (!IsDigit(At())) {
            Fail(here_, "expected a digit in the exponent");
        }
        while (IsDigit(At())) Advance();
    }
    // Otherwise 0x1F would read as 0 and leave "x1F" behind to cause a more puzzling failure.
    if (At() == 'x' || At() == 'X' || (At() >= 'a' && At() <= 'z') || (At() >= 'A' && At() <= 'Z')) {
        Fail(start, "malformed number (hexadecimal is written as a string: \"0x1F\")");
    }
    // from_chars reads the same on every machine, whatever the locale.
    double number = 0;
    const char* first = text_.data() + begin;
    const char* last = text_.data() + pos_;
    // Only the range can still fail here: 1E+400 is well formed but fits no double.
    if (std::from_chars(first, last, number).ec != std::errc{}) {
        Fail(start, "number out of range (numbers are 8-byte doubles: at most about 1.8E+308, at least about 2.2E-308)");
    }
    return number;
}

bool JsonReader::ReadBool() {
    SkipSpace();
    if (At() == 't') {
        ExpectWord("true");
        return true;
    }
    if (At() == 'f') {
        ExpectWord("false");
        return false;
    }
    Fail(here_, "expected true or false, found " + Describe());
}

void JsonReader::ReadNull() {
    SkipSpace();
    // ExpectWord does not skip spaces itself, hence the call before it.
    ExpectWord("null");
}

// Reading stops at the end of the outermost value, so without this call the x in "{} x" would go
// unnoticed.
void JsonReader::ExpectEnd() {
    SkipSpace();
    if (!AtEnd()) {
        Fail(here_, "unexpected " + Describe() + " after the end of the description");
    }
}

}  // namespace notescore::detail
