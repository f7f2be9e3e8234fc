// Internal: splits formula source into tokens, each with its position for error reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "notes_types.h"

namespace notescore::formula {

enum class Token : uint8_t {
    End,
    Name,
    Function,
    Text,
    Number,
    Time,
    Keyword,
    LeftParen,
    RightParen,
    Semicolon,
    Assign,
    Colon,
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
    Not,
    Rem,  // the keyword REM, in any case, that opens a remark
    // The permuted operators: each entry of the left list with each entry of the right.
    PermutedEqual,
    PermutedNotEqual,
    PermutedLess,
    PermutedGreater,
    PermutedLessEqual,
    PermutedGreaterEqual,
    PermutedPlus,
    PermutedMinus,
    PermutedStar,
    PermutedSlash,
    Error,  // a malformed token: `value` says what is wrong
};

struct Position {
    uint16_t line = 1, column = 1;  // 1-based
    std::size_t offset = 0;         // 0-based byte offset into the source
    std::size_t length = 0;         // bytes of the token
};

struct Lexeme {
    Token token = Token::End;
    Position where;
    std::string value;  // Name, Function, Keyword: as written; Text: the characters; Error: the reason
    double number = 0;  // Number
    TimeDate time{};    // Time
};

class Scanner {
public:
    explicit Scanner(std::string_view source) : source_(source) {}
    Lexeme Next();

private:
    void SkipSpace();
    char Peek(std::size_t ahead = 0) const;
    void Advance();
    Lexeme Make(Token token, const Position& start);
    Lexeme Fail(const Position& start, std::string reason);
    Lexeme ScanText(const Position& start, char close);
    Lexeme ScanNumber(const Position& start);
    Lexeme ScanTime(const Position& start);
    Lexeme ScanName(const Position& start, Token token);
    Lexeme ScanPermuted(const Position& start);

    std::string_view source_;
    std::size_t pos_ = 0;
    uint16_t line_ = 1, column_ = 1;
};

}  // namespace notescore::formula
