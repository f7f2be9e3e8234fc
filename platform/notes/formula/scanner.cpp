// The formula scanner: names, @functions, texts, numbers, times and operators.
#include "scanner.h"

#include <charconv>
#include <cmath>

#include "notescore/timedate.h"
#include "utf8_text.h"

namespace notescore::formula {
namespace {

// Turns formula source into lexemes, one for each call of Next, which skips whitespace, saves the
// start position and picks a scan by the first character. The scans share pos_, line_ and column_
// and move them through Advance, so line and column stay in step with the offset. Make measures a
// token from the saved start to pos_, so a scan consumes its characters before calling it.
// Malformed input comes back as an Error lexeme, and at the end of the source every further call
// gives End.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Stays at 65,535 instead of wrapping to 0, so lines and columns remain 1-based in very long
// input.
uint16_t Bump(uint16_t n) {
    return n == UINT16_MAX ? n : static_cast<uint16_t>(n + 1);
}

}  // namespace

// Past the end this gives '\0', so lookahead needs no bounds check. A NUL byte in the source looks
// the same, which is why loops that take arbitrary characters also compare pos_ with the size.
char Scanner::Peek(std::size_t ahead) const {
    return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0';
}

// Moves by one byte, so a column counts bytes: a two-byte character adds 2. At the end of the
// source it does nothing.
void Scanner::Advance() {
    if (pos_ >= source_.size()) {
        return;
    }
    if (source_[pos_] == '\n') {
        line_ = Bump(line_);
        column_ = 1;
    } else {
        column_ = Bump(column_);
    }
    ++pos_;
}

void Scanner::SkipSpace() {
    while (pos_ < source_.size()) {
        char c = source_[pos_];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            Advance();
        } else {
            break;
        }
    }
}

Lexeme Scanner::Make(Token token, const Position& start) {
    Lexeme lexeme;
    lexeme.token = token;
    lexeme.where = start;
    // For ":=" at offset 4, pos_ is 6 by now and the length is 2.
    lexeme.where.length = pos_ - start.offset;
    return lexeme;
}

// Does not rewind: the next call of Next goes on from where the failed scan stopped.
Lexeme Scanner::Fail(const Position& start, std::string reason) {
    Lexeme lexeme = Make(Token::Error, start);
    if (lexeme.where.length == 0) {
        lexeme.where.length = pos_ < source_.size() ? 1 : 0;
    }
    lexeme.value = std::move(reason);
    return lexeme;
}

Lexeme Scanner::Next() {
    SkipSpace();
    // A copy taken after the whitespace, because Advance changes the members while the token is
    // read.
    Position start{line_, column_, pos_, 0};
    if (pos_ >= source_.size()) {
        return Make(Token::End, start);
    }
    char c = Peek();
    if (c == '"' || c == '{') {
        return ScanText(start, c == '"' ? '"' : '}');
    }
    if (c == '[') {
        return ScanTime(start);
    }
    // A dot begins a number only when a digit follows, as in ".5". A sign is not part of it: "-5"
    // gives Minus, then Number 5.
    if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
        return ScanNumber(start);
    }
    // Comes before the test for bytes from 0x80 up, so a non-ASCII character is an error only once
    // it has been turned down as the start of a name.
    if (utf8::NameCharAt(source_, pos_, true) > 0) {
        return ScanName(start, Token::Name);
    }
    if (c == '@') {
        Advance();
        if (utf8::NameCharAt(source_, pos_, true) == 0) {
            return Fail(start, "'@' must begin a function name");
        }
        return ScanName(start, Token::Function);
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
        // Shown whole, never as a lone byte of a character.
        std::size_t size = utf8::CharSize(source_, pos_);
        std::string character(source_.substr(pos_, size));
        for (std::size_t i = 0; i < size; ++i) {
            Advance();
        }
        return Fail(start, "unexpected character '" + character + "'");
    }
    // Consumed before the switch, so that Peek() in the cases sees the second character of a pair
    // such as "<=".
    Advance();
    switch (c) {
        case '(': return Make(Token::LeftParen, start);
        case ')': return Make(Token::RightParen, start);
        case ';': return Make(Token::Semicolon, start);
        case '+': return Make(Token::Plus, start);
        case '-': return Make(Token::Minus, start);
        case '*': return ScanPermuted(start);
        case '/': return Make(Token::Slash, start);
        case '&': return Make(Token::And, start);
        case '|': return Make(Token::Or, start);
        case '=': return Make(Token::Equal, start);
        case ':':
            if (Peek() == '=') {
                Advance();
                return Make(Token::Assign, start);
            }
            return Make(Token::Colon, start);
        case '!':
            if (Peek() == '=') {
                Advance();
                return Make(Token::NotEqual, start);
            }
            return Make(Token::Not, start);
        case '<':
            if (Peek() == '=') {
                Advance();
                return Make(Token::LessEqual, start);
            }
            if (Peek() == '>') {
                Advance();
                return Make(Token::NotEqual, start);
            }
            return Make(Token::Less, start);
        case '>':
            if (Peek() == '=') {
                Advance();
                return Make(Token::GreaterEqual, start);
            }
            return Make(Token::Greater, start);
        default: return Fail(start, std::string("unexpected character '") + c + "'");
    }
}

// "*" alone multiplies; written straight before another operator it makes that operator
// permuted ("*=", "*!=", "*<>", "*<", "*>", "*<=", "*>=", "*+", "*-", "**", "*/").
Lexeme Scanner::ScanPermuted(const Position& start) {
    // Next has already consumed the '*', so c is the character after it.
    char c = Peek();
    char d = Peek(1);
    Token token = Token::Star;
    std::size_t more = 1;
    switch (c) {
        case '=': token = Token::PermutedEqual; break;
        case '+': token = Token::PermutedPlus; break;
        case '-': token = Token::PermutedMinus; break;
        case '*': token = Token::PermutedStar; break;
        case '/': token = Token::PermutedSlash; break;
        case '!':
            // "*!" without '=' stays a plain Star, and the '!' is left for the next call.
            if (d == '=') {
                token = Token::PermutedNotEqual;
                more = 2;
            }
            break;
        case '<':
            token = d == '=' ? Token::PermutedLessEqual : d == '>' ? Token::PermutedNotEqual : Token::PermutedLess;
            more = d == '=' || d == '>' ? 2 : 1;
            break;
        case '>':
            token = d == '=' ? Token::PermutedGreaterEqual : Token::PermutedGreater;
            more = d == '=' ? 2 : 1;
            break;
        default: break;
    }
    // `more` counts the characters after the star: 2 for "*<=", which makes a token of length 3.
    if (token != Token::Star) {
        for (std::size_t i = 0; i < more; ++i) {
            Advance();
        }
    }
    return Make(token, start);
}

Lexeme Scanner::ScanText(const Position& start, char close) {
    Advance();  // the opening quote or brace
    std::string text;
    while (pos_ < source_.size() && Peek() != close) {
        // Inside double quotes a backslash takes the next character as it is.
        if (close == '"' && Peek() == '\\') {
            Advance();
            if (pos_ >= source_.size()) {
                break;
            }
        }
        // An escaped character arrives here without being compared with the closing one, so "a\"b"
        // in quotes gives a"b.
        text.push_back(Peek());
        Advance();
    }
    // The loop also ends at the closing character; only running out of source is the failure.
    if (pos_ >= source_.size()) {
        return Fail(start, "text is not closed");
    }
    Advance();
    // Measured in bytes, without the delimiters or the backslashes dropped as escapes. The closing
    // character is already consumed, so the error covers the whole constant.
    if (text.size() > 0xFFFF) {
        return Fail(start, "text constant longer than 65,535 characters");
    }
    Lexeme lexeme = Make(Token::Text, start);
    lexeme.value = std::move(text);
    return lexeme;
}

Lexeme Scanner::ScanNumber(const Position& start) {
    std::size_t begin = pos_;
    while (IsDigit(Peek())) {
        Advance();
    }
    if (Peek() == '.') {
        Advance();
        while (IsDigit(Peek())) {
            Advance();
        }
    }
    if (Peek() == 'e' || Peek() == 'E') {
        // Offset of the first exponent digit from the 'e': 2 for "e+5", 1 for "e5".
        std::size_t ahead = (Peek(1) == '+' || Peek(1) == '-') ? 2 : 1;
        // Without a digit there, "2em" is an error, not the number 2 followed by a name.
        if (!IsDigit(Peek(ahead))) {
            for (std::size_t i = 0; i < ahead; ++i) {
                Advance();
            }
            return Fail(start, "exponent has no digits");
        }
        for (std::size_t i = 0; i < ahead; ++i) {
            Advance();
        }
        while (IsDigit(Peek())) {
            Advance();
        }
    }
    std::string_view digits = source_.substr(begin, pos_ - begin);
    // from_chars does not take a leading '.', so give it a '0' in front.
    std::string text = digits.front() == '.' ? "0" + std::string(digits) : std::string(digits);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The conversion must use up the whole text; a value too large for a double, such as 1e999,
    // fails here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return Fail(start, "number out of range");
    }
    if (utf8::NameCharAt(source_, pos_, true) > 0) {
        return Fail(start, "a number must not run into a name");
    }
    Lexeme lexeme = Make(Token::Number, start);
    lexeme.number = value;
    return lexeme;
}

Lexeme Scanner::ScanTime(const Position& start) {
    Advance();
    std::size_t begin = pos_;
    // Stops at a line break, so an unclosed bracket does not swallow the lines below it.
    while (pos_ < source_.size() && Peek() != ']' && Peek() != '\n') {
        Advance();
    }
    if (Peek() != ']') {
        return Fail(start, "time constant is not closed");
    }
    // Taken before the ']' is consumed, which keeps it out of the view.
    std::string_view inside = source_.substr(begin, pos_ - begin);
    Advance();
    // Spaces just inside the brackets are not part of the time.
    while (!inside.empty() && (inside.front() == ' ' || inside.front() == '\t')) {
        inside.remove_prefix(1);
    }
    while (!inside.empty() && (inside.back() == ' ' || inside.back() == '\t')) {
        inside.remove_suffix(1);
    }
    // Letters and digits alone, a letter first, are a keyword such as [CN]; no time is so.
    bool keyword = !inside.empty() && inside.size() <= 255 && utf8::NameCharAt(inside, 0, true) == 1 &&
                   inside[0] != '_' && inside[0] != '$';
    // One other byte, such as the '-' in a date, clears the flag for good and sends the text to
    // ParseIsoTime.
    for (char c : inside) {
        keyword = keyword && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    }
    if (keyword) {
        Lexeme lexeme = Make(Token::Keyword, start);
        lexeme.value = std::string(inside);
        return lexeme;
    }
    TimeDate time{};
    if (!ParseIsoTime(inside, time)) {
        return Fail(start, "not a valid date or time");
    }
    Lexeme lexeme = Make(Token::Time, start);
    lexeme.time = time;
    return lexeme;
}

Lexeme Scanner::ScanName(const Position& start, Token token) {
    std::size_t begin = pos_;
    // NameCharAt gives the size in bytes of the name character here, or 0 to end the loop. Its
    // last argument is true just for the first character.
    while (std::size_t size = utf8::NameCharAt(source_, pos_, pos_ == begin)) {
        for (std::size_t i = 0; i < size; ++i) {
            Advance();
        }
    }
    Lexeme lexeme = Make(token, start);
    lexeme.value = std::string(source_.substr(begin, pos_ - begin));
    // The caller consumed the '@' before `begin` was set, so it is put back in front.
    if (token == Token::Function) {
        lexeme.value.insert(lexeme.value.begin(), '@');
    }
    if (token == Token::Name && lexeme.value.size() > 255) {
        return Fail(start, "name longer than 255 characters");
    }
    // Setting bit 0x20 folds ASCII capitals to small letters, so "REM" and "Rem" both match. The
    // size test comes first to keep the indexing in range and leaves "Remark" a Name.
    if (token == Token::Name && lexeme.value.size() == 3 && (lexeme.value[0] | 0x20) == 'r' &&
        (lexeme.value[1] | 0x20) == 'e' && (lexeme.value[2] | 0x20) == 'm') {
        lexeme.token = Token::Rem;
    }
    return lexeme;
}

}  // namespace notescore::formula
