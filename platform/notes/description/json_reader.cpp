// The JSON pull reader: tokens, strings checked as UTF-8 and unescaped, numbers, and the
// line and column of each, over a text in memory or a file read in pieces.
#include "json_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notescore::detail {
namespace {

constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kFewKeys = 16;      // objects with more keys check duplicates by hashing
constexpr std::size_t kNumberAhead = 64;  // bytes of a number usually in memory at once

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A lone surrogate escape stands for no character: the text was most likely made from
// UTF-16 that was cut or mangled.
constexpr char kSurrogateHint[] =
    " (a lone surrogate is no character): write the character itself and save the description as UTF-8, "
    "or escape it as a \\u pair";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes a string holds as they stand: not the closing quote, not an escape, not a control
// character.
constexpr std::array<bool, 256> PlainStringBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 256; ++c) {
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    }
    return plain;
}

constexpr std::array<bool, 256> kPlain = PlainStringBytes();

// The first byte of [p, end) that is not plain. Sixteen bytes are tested at a time where
// SSE2 is there (every x86-64 processor, and the Windows build's core), the last few one by
// one: a byte is flagged when it is '"', '\\' or below 0x20. high is set when a byte above
// 0x7F may be among those skipped (the only ones the UTF-8 check needs to see); it is never
// cleared.
const char* SkipPlain(const char* p, const char* end, bool& high) {
#if defined(__SSE2__)
    int highs = 0;
    const __m128i quote16 = _mm_set1_epi8('"');
    const __m128i backslash16 = _mm_set1_epi8('\\');
    const __m128i control16 = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote16), _mm_cmpeq_epi8(v, backslash16)),
                                    _mm_cmpeq_epi8(_mm_max_epu8(v, control16), control16));  // v <= 0x1F
        int mask = _mm_movemask_epi8(stop);
        highs |= _mm_movemask_epi8(v);
        if (mask != 0) {
            high = high || highs != 0;
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
    high = high || highs != 0;
#endif
    while (p < end && kPlain[static_cast<unsigned char>(*p)]) {
        high = high || static_cast<unsigned char>(*p) >= 0x80;
        ++p;
    }
    return p;
}

void AppendUtf8(std::string& out, unsigned code) {
    char bytes[4];
    std::size_t n = 0;
    if (code < 0x80) {
        bytes[n++] = static_cast<char>(code);
    } else if (code < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (code >> 6));
        bytes[n++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[n++] = static_cast<char>(0xE0 | (code >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes[n++] = static_cast<char>(0xF0 | (code >> 18));
        bytes[n++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    out.append(bytes, n);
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

JsonReader::JsonReader(std::string_view text) : data_(text.data()), pos_(text.data()), end_(text.data() + text.size()) {
    // A byte-order mark is not part of the text; columns count from after it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        pos_ += 3;
        lineStart_ = 3;
    }
}

JsonReader::JsonReader(std::FILE* file, std::size_t chunk)
    : file_(file), fileDone_(false), buffer_(std::max<std::size_t>(chunk, 1)) {
    data_ = pos_ = end_ = buffer_.data();
    if (Fill(3) && std::memcmp(pos_, "\xEF\xBB\xBF", 3) == 0) {
        pos_ += 3;
        lineStart_ = 3;
    }
}

void JsonReader::Fail(const TextPos& pos, std::string message) const {
    throw JsonFailure{pos, std::move(message)};
}

void JsonReader::FailNotUtf8(const utf8::Validator& check) const {
    // A string holds no line break, so the place at fault is on the current line.
    Fail(TextPos{line_, static_cast<int>(check.Fault() - lineStart_ + 1)},
         "this text is not valid UTF-8 (a file saved as Latin-1 or Windows-1252 holds such bytes): "
         "save the description as UTF-8");
}

bool JsonReader::Fill(std::size_t ahead) {
    std::size_t have = static_cast<std::size_t>(end_ - pos_);
    if (have >= ahead) {
        return true;
    }
    if (fileDone_) {
        return false;
    }
    // What is left of the piece moves to the front; the file fills the rest.
    base_ += static_cast<std::size_t>(pos_ - data_);
    std::memmove(buffer_.data(), pos_, have);
    if (buffer_.size() < ahead) {
        buffer_.resize(std::max(ahead, 2 * buffer_.size()));
    }
    while (have < ahead && !fileDone_) {
        std::size_t n = std::fread(buffer_.data() + have, 1, buffer_.size() - have, file_);
        if (n == 0) {
            if (std::ferror(file_)) {
                throw JsonFailure{TextPos{0, 0}, "cannot read the file"};
            }
            fileDone_ = true;
        }
        have += n;
    }
    data_ = pos_ = buffer_.data();
    end_ = data_ + have;
    return have >= ahead;
}

char JsonReader::PeekSlow(std::size_t ahead) {
    return Fill(ahead + 1) ? pos_[ahead] : '\0';
}

void JsonReader::SkipSpaceSlow() {
    for (;;) {
        if (pos_ == end_ && !Fill(1)) {
            return;
        }
        char c = *pos_;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++pos_;
        } else if (c == '\n') {
            ++pos_;
            ++line_;
            lineStart_ = base_ + static_cast<std::size_t>(pos_ - data_);
        } else {
            return;
        }
    }
}

std::string JsonReader::Describe(std::size_t ahead) {
    char c = PeekAt(ahead);
    if (static_cast<std::size_t>(end_ - pos_) <= ahead) {
        return "the end of the text";
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
        static const char digits[] = "0123456789ABCDEF";
        return std::string("byte 0x") + digits[byte >> 4] + digits[byte & 0xF];
    }
    return std::string("'") + c + "'";
}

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
            Fail(HerePos(), "expected a value, found " + Describe());
    }
}

void JsonReader::Expect(char c, const char* what) {
    SkipSpace();
    if (At() != c) {
        Fail(HerePos(), std::string("expected ") + what + ", found " + Describe());
    }
    ++pos_;
}

void JsonReader::ExpectWord(std::string_view word) {
    TextPos start = HerePos();
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (PeekAt(i) != word[i]) {
            Fail(start, "expected a value, found " + Describe(i));
        }
    }
    pos_ += word.size();
}

void JsonReader::Enter() {
    if (depth_ >= kMaxDepth) {
        Fail(HerePos(), "values nest too deeply");
    }
    // Frames are kept for reuse, so reading many small objects allocates little.
    if (depth_ == frames_.size()) {
        frames_.emplace_back();
    }
    Frame& frame = frames_[depth_++];
    frame.first = true;
    frame.keyCount = 0;
}

void JsonReader::BeginObject(bool checkKeys) {
    SkipSpace();
    if (At() != '{') {
        Fail(HerePos(), "expected an object, found " + Describe());
    }
    Enter();
    frames_[depth_ - 1].checkKeys = checkKeys;
    ++pos_;
}

void JsonReader::CheckDuplicate(Frame& frame, const std::string& key, const TextPos& keyPos) {
    bool duplicate = false;
    if (frame.keyCount < kFewKeys) {
        for (std::size_t i = 0; i < frame.keyCount && !duplicate; ++i) {
            duplicate = frame.keys[i] == key;
        }
        if (!duplicate) {
            if (frame.keyCount < frame.keys.size()) {
                frame.keys[frame.keyCount] = key;  // keeps the slot's room
            } else {
                frame.keys.push_back(key);
            }
        }
    } else {
        if (frame.keyCount == kFewKeys) {
            frame.many.clear();
            frame.many.insert(frame.keys.begin(), frame.keys.begin() + kFewKeys);
        }
        duplicate = !frame.many.insert(key).second;
    }
    if (duplicate) {
        Fail(keyPos, "duplicate member \"" + key + "\"");
    }
    ++frame.keyCount;
}

bool JsonReader::NextMember(std::string& key, TextPos& keyPos) {
    SkipSpace();
    if (At() == '}') {
        ++pos_;
        --depth_;
        return false;
    }
    Frame& frame = frames_[depth_ - 1];
    if (!frame.first) {
        if (At() != ',') {
            Fail(HerePos(), "expected ',' or '}' after an object member, found " + Describe());
        }
        ++pos_;
        SkipSpace();
    }
    frame.first = false;
    if (At() != '"') {
        Fail(HerePos(), "expected a member name in double quotes, found " + Describe());
    }
    keyPos = HerePos();
    std::string_view name = ReadStringView();
    // A caller that reads its members into the same strings from object to object mostly
    // meets the name it already holds.
    if (key.size() != name.size() || std::memcmp(key.data(), name.data(), name.size()) != 0) {
        key.assign(name);
    }
    if (frame.checkKeys) {
        CheckDuplicate(frame, key, keyPos);
    }
    Expect(':', "':' after the member name");
    return true;
}

void JsonReader::BeginArray() {
    SkipSpace();
    if (At() != '[') {
        Fail(HerePos(), "expected an array, found " + Describe());
    }
    Enter();
    ++pos_;
}

bool JsonReader::NextElement() {
    Frame& frame = frames_[depth_ - 1];
    SkipSpace();
    if (At() == ']') {
        ++pos_;
        --depth_;
        return false;
    }
    if (!frame.first) {
        if (At() != ',') {
            Fail(HerePos(), "expected ',' or ']' after an array element, found " + Describe());
        }
        ++pos_;
        SkipSpace();
        if (At() == ']') {
            Fail(HerePos(), "expected a value after ',', found ']'");
        }
    }
    frame.first = false;
    return true;
}

std::string JsonReader::ReadString() {
    std::string out;
    ReadStringInto(out);
    return out;
}

std::string_view JsonReader::ReadStringView() {
    SkipSpace();
    if (pos_ < end_ && *pos_ == '"') {
        bool high = false;
        const char* close = SkipPlain(pos_ + 1, end_, high);
        if (close < end_ && *close == '"') {
            std::string_view text(pos_ + 1, static_cast<std::size_t>(close - pos_ - 1));
            utf8::Validator check;
            if (high && (!check.Feed(text.data(), text.size(), Offset(text.data())) || !check.AtBoundary())) {
                FailNotUtf8(check);
            }
            lastNul_ = TextPos{0, 0};
            pos_ = close + 1;
            return text;
        }
    }
    ReadStringInto(viewed_);
    return viewed_;
}

void JsonReader::ReadStringInto(std::string& out) {
    SkipSpace();
    if (At() != '"') {
        Fail(HerePos(), "expected a string, found " + Describe());
    }
    // A string holds no line break, so its start is placed by its offset when needed.
    const std::size_t startOffset = base_ + static_cast<std::size_t>(pos_ - data_);
    auto start = [&] { return TextPos{line_, static_cast<int>(startOffset - lineStart_ + 1)}; };
    ++pos_;
    lastNul_ = TextPos{0, 0};
    out.clear();
    // The bytes as written must be UTF-8; a sequence may straddle two pieces of the file, but
    // never an escape or the closing quote.
    utf8::Validator check;
    for (;;) {
        // A run of plain bytes holds no line break: append it at once.
        bool high = false;
        const char* run = SkipPlain(pos_, end_, high);
        if ((high || !check.AtBoundary()) && !check.Feed(pos_, static_cast<std::size_t>(run - pos_), Offset(pos_))) {
            FailNotUtf8(check);
        }
        out.append(pos_, static_cast<std::size_t>(run - pos_));
        pos_ = run;
        if (pos_ == end_) {
            if (!Fill(1)) {
                Fail(start(), "string is not closed");
            }
            continue;
        }
        if (!check.AtBoundary()) {
            FailNotUtf8(check);
        }
        char c = *pos_;
        if (c == '"') {
            ++pos_;
            return;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            Fail(HerePos(), "control character in a string (write \\n, \\t or \\u00XX)");
        }
        // An escape: at most 12 bytes with a surrogate pair.
        const TextPos escape = HerePos();
        if (!Fill(2)) {
            Fail(start(), "string is not closed");
        }
        char e = pos_[1];
        std::size_t length = 2;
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
                auto hex4 = [&](std::size_t at) {
                    unsigned value = 0;
                    for (std::size_t i = 0; i < 4; ++i) {
                        int digit = HexValue(PeekAt(at + i));
                        if (digit < 0) {
                            Fail(escape, "\\u must be followed by four hexadecimal digits");
                        }
                        value = value * 16 + static_cast<unsigned>(digit);
                    }
                    return value;
                };
                unsigned code = hex4(2);
                length = 6;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (PeekAt(6) != '\\' || PeekAt(7) != 'u') {
                        Fail(escape,
                             std::string("a high surrogate must be followed by a \\u low surrogate") + kSurrogateHint);
                    }
                    unsigned low = hex4(8);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        Fail(escape,
                             std::string("a high surrogate must be followed by a \\u low surrogate") + kSurrogateHint);
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    length = 12;
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    Fail(escape, std::string("a low surrogate without a high surrogate before it") + kSurrogateHint);
                }
                if (code == 0 && lastNul_.line == 0) {
                    lastNul_ = escape;
                }
                AppendUtf8(out, code);
                break;
            }
            default: Fail(escape, "unknown escape \\" + std::string(1, e));
        }
        pos_ += length;
    }
}

double JsonReader::ReadNumber() {
    SkipSpace();
    const TextPos start = HerePos();
    Fill(kNumberAhead);  // then PeekAt rarely reads: only for numbers longer than that
    std::size_t i = 0;
    const bool negative = PeekAt(i) == '-';
    if (negative) {
        ++i;
    }
    if (PeekAt(i) == '0') {
        ++i;
        if (IsDigit(PeekAt(i))) {
            Fail(start, "a number must not start with 0 (hexadecimal is written as a string: \"0x1F\")");
        }
    } else if (IsDigit(PeekAt(i))) {
        while (IsDigit(PeekAt(i))) ++i;
    } else {
        Fail(start, "expected a number, found " + Describe(i));
    }
    const std::size_t wholeDigits = i - (negative ? 1 : 0);
    if (PeekAt(i) == '.') {
        ++i;
        if (!IsDigit(PeekAt(i))) {
            Fail(PosAt(pos_ + i), "expected a digit after the decimal point");
        }
        while (IsDigit(PeekAt(i))) ++i;
    }
    if (PeekAt(i) == 'e' || PeekAt(i) == 'E') {
        ++i;
        if (PeekAt(i) == '+' || PeekAt(i) == '-') ++i;
        if (!IsDigit(PeekAt(i))) {
            Fail(PosAt(pos_ + i), "expected a digit in the exponent");
        }
        while (IsDigit(PeekAt(i))) ++i;
    }
    char after = PeekAt(i);
    if ((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z')) {
        Fail(start, "malformed number (hexadecimal is written as a string: \"0x1F\")");
    }
    // The number's bytes are in memory from pos_ on: PeekAt kept them together. A whole
    // number of up to 15 digits is exact as a double and is read here; from_chars reads the
    // rest, the same on every machine, whatever the locale.
    if (wholeDigits == i - (negative ? 1 : 0) && wholeDigits <= 15) {
        uint64_t whole = 0;
        for (std::size_t d = negative ? 1 : 0; d < i; ++d) {
            whole = whole * 10 + static_cast<uint64_t>(pos_[d] - '0');
        }
        pos_ += i;
        double number = static_cast<double>(whole);
        return negative ? -number : number;
    }
    double number = 0;
    if (std::from_chars(pos_, pos_ + i, number).ec != std::errc{}) {
        Fail(start,
             "number out of range (numbers are 8-byte doubles: at most about 1.8E+308, at least about 2.2E-308)");
    }
    pos_ += i;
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
    Fail(HerePos(), "expected true or false, found " + Describe());
}

void JsonReader::ReadNull() {
    SkipSpace();
    ExpectWord("null");
}

void JsonReader::ExpectEnd() {
    SkipSpace();
    if (!AtEnd()) {
        Fail(HerePos(), "unexpected " + Describe() + " after the end of the description");
    }
}

}  // namespace notescore::detail
