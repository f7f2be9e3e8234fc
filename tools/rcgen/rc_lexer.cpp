/*
 * Turns script text into a flat list of tokens in one pass from left to right, and throws Error at
 * the first thing it cannot read. One loop looks at the next character and hands strings, numbers,
 * comments and # lines to helpers that move the shared read position past what they consume. File
 * name, line and code page are running state: # lines change them, and each token copies them when
 * it starts. String contents come out as UTF-8 whatever the code page, and a closing End token
 * tells the parser where to stop.
 */
#include "rc_lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace rcgen {
namespace {

// Windows-1252 bytes 0x80-0x9F; the rest of the upper half is Latin-1. 0 marks a byte the
// code page leaves undefined.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Holds the read position for one text; Run moves it to the end, so an instance serves for one
// call.
class Lexer {
public:
    // text_ is a reference, so the caller's string must outlive the lexer. The file name is copied
    // because line markers replace it.
    Lexer(const std::string& text, const std::string& fileName) : text_(text), file_(fileName) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        // gap reaches the next token as gapBefore. lineStart holds while nothing but whitespace
        // has come since the last line break, the place where a # opens a directive. Both start
        // true, as if a line break stood before the text.
        bool gap = true;
        bool lineStart = true;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                gap = true;
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
                gap = true;
                continue;
            }
            // Directive leaves the position on the line break, so the branch at the top of the
            // loop still counts that line and sets lineStart for the next one.
            if (lineStart && c == '#') {
                Directive();
                continue;
            }
            lineStart = false;
            if (c == '/' && Peek(1) == '/') {
                SkipToLineEnd();
                continue;
            }
            if (c == '/' && Peek(1) == '*') {
                BlockComment();
                gap = true;
                continue;
            }
            Token token = Start(gap);
            gap = false;
            // This test must come before the word branch, or the L would become a word followed by
            // a narrow string. The prefix changes how escapes are read and is not recorded in the
            // token.
            if ((c == 'L' || c == 'l') && Peek(1) == '"') {
                ++pos_;
                String(token, true);
            } else if (c == '"') {
                String(token, false);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                Number(token);
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                token.kind = TokenKind::Word;
                while (pos_ < text_.size() &&
                       (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
                    token.text += text_[pos_++];
                }
            } else {
                // Each remaining character becomes a token of its own, so an operator of two
                // characters arrives as two tokens.
                token.kind = TokenKind::Punct;
                token.text = std::string(1, c);
                ++pos_;
            }
            tokens.push_back(std::move(token));
        }
        // Because of this token the list is never empty. It carries the last code page declared,
        // which the parser takes as the script's.
        Token end = Start(true);
        end.kind = TokenKind::End;
        tokens.push_back(end);
        return tokens;
    }

private:
    // Gives NUL past the end, so callers can look ahead without a bounds check.
    char Peek(size_t ahead) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    Token Start(bool gap) const {
        Token token;
        token.gapBefore = gap;
        token.file = file_;
        token.line = line_;
        token.codePage = codePage_;
        return token;
    }

    [[noreturn]] void Fail(const std::string& message) const {
        throw Error(file_ + ":" + std::to_string(line_) + ": " + message);
    }

    void SkipToLineEnd() {
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            ++pos_;
        }
    }

    void BlockComment() {
        pos_ += 2;
        while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) {
            if (text_[pos_] == '\n') {
                ++line_;
            }
            ++pos_;
        }
        if (pos_ >= text_.size()) {
            Fail("unterminated comment");
        }
        pos_ += 2;
    }

    // Line markers ("# 12 "res/tabulor.rc" 2") and "#pragma code_page(N)"; other
    // directives the preprocessor leaves behind carry nothing for us.
    void Directive() {
        size_t end = text_.find('\n', pos_);
        std::string directive = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        pos_ = end == std::string::npos ? text_.size() : end;
        size_t i = 1;
        while (i < directive.size() && std::isspace(static_cast<unsigned char>(directive[i]))) {
            ++i;
        }
        // A marker without a quoted name changes the line and keeps the file. For "# 12" line_
        // becomes 11, and Run makes it 12 when it counts the break.
        if (i < directive.size() && std::isdigit(static_cast<unsigned char>(directive[i]))) {
            int lineNumber = std::atoi(directive.c_str() + i);
            size_t quote = directive.find('"', i);
            size_t close = quote == std::string::npos ? std::string::npos : directive.find('"', quote + 1);
            if (close != std::string::npos) {
                file_ = directive.substr(quote + 1, close - quote - 1);
            }
            line_ = lineNumber - 1;  // the marker's own line break comes next
            return;
        }
        std::string rest = directive.substr(i);
        if (rest.compare(0, 6, "pragma") == 0) {
            size_t at = rest.find("code_page");
            if (at == std::string::npos) {
                return;
            }
            size_t open = rest.find('(', at);
            if (open == std::string::npos) {
                Fail("#pragma code_page needs a number in parentheses");
            }
            std::string value = rest.substr(open + 1);
            // strtol stops at the closing parenthesis and gives 0 when no digits stand there, so a
            // page given by name is refused by the test below too.
            long page = std::strtol(value.c_str(), nullptr, 10);
            if (page != 65001 && page != 1252) {
                Fail("code page " + value.substr(0, value.find(')')) +
                     " is not one this generator reads (65001 or 1252)");
            }
            // Holds from the next token on; tokens already made keep the page they were given.
            codePage_ = static_cast<uint16_t>(page);
        }
    }

    // Reads digits and suffix but no sign, which the parser applies as an operator. 0x1FL gives
    // number 31 and text "0x1FL".
    void Number(Token& token) {
        token.kind = TokenKind::Number;
        size_t start = pos_;
        int base = 10;
        if (text_[pos_] == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            base = 16;
            pos_ += 2;
        }
        uint64_t value = 0;
        size_t digits = 0;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            int digit;
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digit = c - '0';
            } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
                digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            } else {
                break;
            }
            if (digit >= base) {
                break;
            }
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            // Tested after each digit, so the 64-bit value cannot wrap: the largest value that
            // passes, times 16 plus 15, still fits. 4294967295 passes and 4294967296 fails.
            if (value > 0xFFFFFFFFull) {
                Fail("number does not fit in 32 bits");
            }
            ++digits;
            ++pos_;
        }
        if (digits == 0) {
            Fail("malformed number");
        }
        // strchr also finds the terminator of its list, so without the last test a NUL byte in the
        // text would count as a suffix.
        while (pos_ < text_.size() && std::strchr("lLuU", text_[pos_]) != nullptr && text_[pos_] != '\0') {
            ++pos_;
        }
        // Without this, 12ab would come out as the number 12 and the word ab.
        if (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
            Fail("malformed number " + text_.substr(start, pos_ - start + 1));
        }
        token.number = static_cast<uint32_t>(value);
        token.text = text_.substr(start, pos_ - start);
    }

    // One code point of the script's own text, decoded from the code page in force.
    uint32_t SourceCharacter() {
        unsigned char byte = static_cast<unsigned char>(text_[pos_]);
        if (byte < 0x80) {
            ++pos_;
            return byte;
        }
        if (codePage_ == 0) {
            Fail("text outside ASCII, but the script declares no code page (#pragma code_page)");
        }
        if (codePage_ == 1252) {
            ++pos_;
            if (byte >= 0xA0) {
                return byte;
            }
            // The index runs from 0 to 31, since bytes from 0xA0 up have returned already. Byte
            // 0x80 gives U+20AC.
            uint32_t mapped = kCp1252High[byte - 0x80];
            if (mapped == 0) {
                Fail("byte undefined in code page 1252");
            }
            return mapped;
        }
        // UTF-8: the shortest form only, no surrogates.
        int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        // Bytes 0x80 to 0xC1 cannot start a character and have length 0. The last test keeps the
        // loop below inside the text.
        if (length == 0 || byte > 0xF4 || pos_ + static_cast<size_t>(length) > text_.size()) {
            Fail("text is not valid UTF-8 (code page 65001)");
        }
        // The mask keeps the lead byte's share of the bits. For C3 A9 the length is 2, the mask
        // 0x1F leaves 3, and 3 << 6 | 0x29 is U+00E9.
        uint32_t point = byte & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text_[pos_ + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                Fail("text is not valid UTF-8 (code page 65001)");
            }
            point = (point << 6) | (next & 0x3Fu);
        }
        static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kMinimum is indexed by length and refuses longer forms than needed: E0 80 80 has
        // well-formed bytes but decodes to 0, below 0x800.
        if (point < kMinimum[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            Fail("text is not valid UTF-8 (code page 65001)");
        }
        pos_ += static_cast<size_t>(length);
        return point;
    }

    // A narrow escape names a byte of the code page; a wide one names a code point.
    uint32_t EscapedCharacter(bool wide) {
        ++pos_;  // the backslash
        if (pos_ >= text_.size()) {
            Fail("unterminated string");
        }
        char c = text_[pos_++];
        switch (c) {
            case 'n': return '\n';
            case 't': return '\t';
            case 'r': return '\r';
            case 'a': return '\a';
            case 'b': return '\b';
            case 'f': return '\f';
            case 'v': return '\v';
            case '\\': return '\\';
            case '"': return '"';
            case '\'': return '\'';
            default: break;
        }
        // The digit limits decide where an escape ends: \x41B is "A" and then "B" in a narrow
        // string, but the one character U+041B in a wide one.
        uint32_t value = 0;
        if (c >= '0' && c <= '7') {
            value = static_cast<uint32_t>(c - '0');
            for (int k = 0; k < (wide ? 5 : 2) && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++k) {
                value = value * 8 + static_cast<uint32_t>(text_[pos_++] - '0');
            }
        } else if (c == 'x' || c == 'X') {
            int count = 0;
            while (count < (wide ? 4 : 2) && pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
                char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_++])));
                value = value * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
                ++count;
            }
            if (count == 0) {
                Fail("\\x without hexadecimal digits");
            }
        } else {
            Fail(std::string("unknown escape \\") + c);
        }
        if (wide || value < 0x80) {
            return value;
        }
        if (codePage_ == 1252 && value >= 0xA0) {
            return value;
        }
        if (codePage_ == 1252 && kCp1252High[value - 0x80] != 0) {
            return kCp1252High[value - 0x80];
        }
        // Reached under UTF-8, where a single byte above 0x7F is just part of a character, with no
        // code page declared, and for bytes 1252 leaves undefined.
        Fail("an escaped byte above 0x7F in a narrow string is not a whole character; write the character itself");
    }

    // Expects the position on the opening quote; Run has already stepped over an L.
    void String(Token& token, bool wide) {
        token.kind = TokenKind::String;
        ++pos_;  // the opening quote
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                Fail("unterminated string");
            }
            char c = text_[pos_];
            if (c == '"') {
                // So "a""b" is one string with a quote in it; strings that are to be joined need
                // whitespace or a comment between them.
                if (Peek(1) == '"') {  // "" stands for one quote
                    token.text += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return;
            }
            uint32_t point = c == '\\' ? EscapedCharacter(wide) : SourceCharacter();
            if (point == 0) {
                Fail("a NUL inside a string would end it early");
            }
            AppendUtf8(token.text, point);
        }
    }

    const std::string& text_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 1;
    uint16_t codePage_ = 0;
};

}  // namespace

// The position that error messages begin with. After a line marker it names the script or header
// the token came from, not the preprocessed text.
std::string Token::Where() const {
    return file + ":" + std::to_string(line);
}

// The thresholds choose one to four bytes, the first carrying the top bits and each later one six
// more. U+20AC takes three: E2 82 AC.
void AppendUtf8(std::string& out, uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The tokens own their strings, so the text may go away once this returns.
std::vector<Token> Tokenize(const std::string& text, const std::string& fileName) {
    return Lexer(text, fileName).Run();
}

}  // namespace rcgen
