// Tokens of a preprocessed resource script. The C preprocessor has already expanded the
// macros and included the headers; its line markers give every token the file and line it
// came from, and "#pragma code_page" says how the bytes of later strings are to be read.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcgen {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class TokenKind { Word, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;       // Word: the word; Punct: the character; String: UTF-8 contents
    uint32_t number = 0;    // Number
    bool gapBefore = true;  // whitespace (or a line break) precedes the token
    std::string file;
    int line = 0;
    uint16_t codePage = 0;  // in force where the token stands

    std::string Where() const;
};

// Reads the whole preprocessed text; throws Error on a malformed string or number, on text
// that is not valid in the declared code page, or on a code page it cannot read.
std::vector<Token> Tokenize(const std::string& text, const std::string& fileName);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace rcgen
