// Internal: a compiled formula as a tree, and its self-contained byte form.
//
// Byte form (little-endian, no pointers):
//   0  uint32 magic kFormulaMagic     4  uint16 version kFormulaVersion
//   6  uint16 statement count         8  uint32 total length (header included)
//  12  uint32 checksum (FNV-1a of every byte after the header)
//  16  code: the statements in postfix order, then the end opcode Op::End as the last byte.
// Code items (each an Op byte first): Text uint16 length + bytes; Number 8-byte double; Time
// 8-byte TimeDate; Item / Variable / Assign / Keyword uint8 length + name; Call uint8 function
// + uint8 argument count; Remark uint16 length + bytes, a statement of its own that has no
// value; Statement closes one statement; unary and binary operators take no operand.
// The compiler and the decoder apply the same rules (depth, name lengths, variable scope),
// so every block the decoder accepts decompiles to source that compiles to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "notes_types.h"

namespace notescore::formula {

constexpr uint32_t kFormulaMagic = 0x4C4D5246u;  // "FRML"
constexpr uint16_t kFormulaVersion = 1;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kMaxCompiledSize = 0xFFFF;  // the compiled length travels as uint16
constexpr std::size_t kMaxSourceSize = 0xFFFF;    // so does the source length
constexpr int kMaxDepth = 128;                    // nesting of operators and calls
constexpr std::size_t kMaxNameLength = 255;

enum class Op : uint8_t {
    End = 0x00,
    Text = 0x01,
    Number = 0x02,
    Time = 0x03,
    Item = 0x04,
    Variable = 0x05,
    Assign = 0x06,
    Statement = 0x07,
    Call = 0x08,
    Remark = 0x09,
    Keyword = 0x0A,  // [CN]: only as @Name's first argument
    Negate = 0x10,
    Not = 0x11,
    List = 0x20,
    Multiply = 0x21,
    Divide = 0x22,
    Add = 0x23,
    Subtract = 0x24,
    Equal = 0x25,
    NotEqual = 0x26,
    Less = 0x27,
    Greater = 0x28,
    LessEqual = 0x29,
    GreaterEqual = 0x2A,
    And = 0x2B,
    Or = 0x2C,
    // Permuted: each entry of the left operand with each entry of the right.
    PermutedEqual = 0x30,
    PermutedNotEqual = 0x31,
    PermutedLess = 0x32,
    PermutedGreater = 0x33,
    PermutedLessEqual = 0x34,
    PermutedGreaterEqual = 0x35,
    PermutedAdd = 0x36,
    PermutedSubtract = 0x37,
    PermutedMultiply = 0x38,
    PermutedDivide = 0x39,
};

bool IsUnary(Op op);
bool IsBinary(Op op);
bool IsPermuted(Op op);
// The pairwise operator a permuted one applies to every pairing (Op::Add for PermutedAdd).
Op PairwiseOf(Op permuted);

struct Node {
    Op op = Op::End;
    std::string text;      // Text, Remark: the characters; Item, Variable, Assign: the name; Keyword: its spelling
    double number = 0;     // Number
    TimeDate time{};       // Time
    uint8_t function = 0;  // Call
    uint16_t slot = 0;     // Variable, Assign: index of the temporary variable
    std::vector<uint32_t> children;  // operands or arguments, in source order
    uint16_t line = 0, column = 0;   // where the source has it (0: a decoded program)
};

struct Program {
    std::vector<Node> nodes;
    std::vector<uint32_t> statements;  // root node of each statement
    uint16_t variableCount = 0;
};

// The byte form of a program. Fails (false) only when it exceeds kMaxCompiledSize.
bool EncodeProgram(const Program& program, std::vector<uint8_t>& out);

// Checks the header of a block that starts at bytes: magic, version, a plausible length.
// Gives the total length it claims. Reads kHeaderSize bytes.
bool ReadHeader(const uint8_t* bytes, std::size_t& totalLength);

// Decodes and validates size bytes; false when they are not a sound compiled formula.
bool DecodeProgram(const uint8_t* bytes, std::size_t size, Program& out);

// Canonical source text of a program, and of one node of it with its operands.
std::string ProgramToSource(const Program& program);
std::string NodeToSource(const Program& program, uint32_t index);

// Names that differ only in case are one name (item and variable names, any letters).
std::string FoldName(const std::string& name);

}  // namespace notescore::formula
