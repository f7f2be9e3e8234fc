// The byte form of a program: writing it, and reading it back with every check that keeps
// a damaged block from being taken for a formula.
#include "program.h"

#include <cmath>
#include <cstring>
#include <map>

#include "format_codes.h"
#include "functions.h"
#include "text_functions.h"
#include "notescore/timedate.h"
#include "notescore/value.h"
#include "utf8_text.h"

namespace notescore::formula {
namespace {

// Each byte is XORed in before the multiply, and the product wraps modulo 2^32. EncodeProgram and
// DecodeProgram both call this, so a change to the order or to either constant makes every stored
// block fail to decode.
uint32_t Checksum(const uint8_t* bytes, std::size_t size) {
    uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// The length goes into a single byte, so a name must stay within kMaxNameLength: 256 bytes would
// be announced as 0 and the decoder would lose its place.
void AppendName(std::vector<uint8_t>& out, const std::string& name) {
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

// Postfix order: children first, then the node's own code.
void EmitNode(const Program& program, uint32_t index, std::vector<uint8_t>& out) {
    const Node& node = program.nodes[index];
    // For the tree of 1 + 2 this writes two Number items of 9 bytes each, then the single byte
    // 0x23 for Add, 19 bytes in all. Slots, lines and columns are not written; the decoder works
    // the slots out again.
    for (uint32_t child : node.children) {
        EmitNode(program, child, out);
    }
    out.push_back(static_cast<uint8_t>(node.op));
    switch (node.op) {
        case Op::Text:
        case Op::Remark:
            // A text over 65535 bytes would wrap this length, but all its bytes are still
            // appended, so EncodeProgram finds the block too large and refuses it.
            AppendU16(out, static_cast<uint16_t>(node.text.size()));
            out.insert(out.end(), node.text.begin(), node.text.end());
            break;
        case Op::Number: AppendDouble(out, node.number); break;
        case Op::Time:
            AppendU32(out, node.time.innards[0]);
            AppendU32(out, node.time.innards[1]);
            break;
        case Op::Item:
        case Op::Variable:
        case Op::Assign:
        case Op::Keyword: AppendName(out, node.text); break;
        case Op::Call:
            out.push_back(node.function);
            out.push_back(static_cast<uint8_t>(node.children.size()));
            break;
        default: break;
    }
}

// The scanner's rule for names, so that a decoded name scans back as one name.
bool IsValidName(const std::string& name) {
    // REM is a keyword, never an item's or a variable's name.
    if (name.empty() || FoldName(name) == "rem") {
        return false;
    }
    for (std::size_t i = 0; i < name.size();) {
        // Steps by whole UTF-8 characters; the last argument tells the callee that this is the
        // name's first character.
        std::size_t size = utf8::NameCharAt(name, i, i == 0);
        if (size == 0) {
            return false;
        }
        i += size;
    }
    return true;
}

// Reads the code one item at a time, keeping a stack of finished subtrees.
class Decoder {
public:
    // Keeps a reference to the program and bare pointers into the code, so both must outlive Run.
    // The program must start without nodes, because depths_ is indexed by node number.
    Decoder(const uint8_t* code, std::size_t size, Program& program) : p_(code), end_(code + size), program_(program) {}

    bool Run(std::size_t expectedStatements);

private:
    // Only tests that n bytes remain and moves nothing. Comparing the remaining size avoids
    // forming a pointer past the end for a large n.
    bool Take(std::size_t n) { return static_cast<std::size_t>(end_ - p_) >= n; }
    bool ReadName(std::string& name);
    bool Push(Node node);

    const uint8_t* p_;
    const uint8_t* end_;
    Program& program_;
    // Node numbers of finished subtrees that no parent or statement has claimed yet, in source
    // order.
    std::vector<uint32_t> stack_;
    // Depth of the subtree under each node, parallel to program_.nodes; a leaf has 1.
    std::vector<int> depths_;
    // Folded name to slot for every variable assigned so far.
    std::map<std::string, uint16_t> variables_;
};

bool Decoder::ReadName(std::string& name) {
    if (!Take(1)) {
        return false;
    }
    std::size_t length = *p_++;
    if (!Take(length)) {
        return false;
    }
    name.assign(reinterpret_cast<const char*>(p_), length);
    p_ += length;
    return IsValidName(name);
}

// Adds a node whose children are all in place, so a child's number is always lower than its
// parent's. A node over a child of depth 128 is refused, which also bounds recursive walks such as
// EmitNode.
bool Decoder::Push(Node node) {
    int depth = 0;
    for (uint32_t child : node.children) {
        depth = std::max(depth, depths_[child]);
    }
    if (depth + 1 > kMaxDepth) {
        return false;
    }
    program_.nodes.push_back(std::move(node));
    depths_.push_back(depth + 1);
    stack_.push_back(static_cast<uint32_t>(program_.nodes.size() - 1));
    return true;
}

// Each turn reads one opcode with its inline data, takes its operands off the stack, checks them
// and pushes the new node. For x := 5 the Number is pushed, Assign takes it as its one operand and
// gives x slot 0, and Statement moves the Assign from the stack to the statement list.
bool Decoder::Run(std::size_t expectedStatements) {
    while (Take(1)) {
        Op op = static_cast<Op>(*p_++);
        Node node;
        node.op = op;
        std::size_t operands = 0;
        switch (op) {
            case Op::End:
                // End must be the very last byte, with no subtree left unclaimed and exactly the
                // header's number of statements, at least one.
                if (p_ != end_ || !stack_.empty() || program_.statements.size() != expectedStatements ||
                    program_.statements.empty()) {
                    return false;
                }
                program_.variableCount = static_cast<uint16_t>(variables_.size());
                return true;
            case Op::Text:
            case Op::Remark: {
                if (!Take(2)) {
                    return false;
                }
                std::size_t length = ReadU16(p_);
                p_ += 2;
                if (!Take(length)) {
                    return false;
                }
                node.text.assign(reinterpret_cast<const char*>(p_), length);
                p_ += length;
                break;
            }
            case Op::Number:
                if (!Take(8)) {
                    return false;
                }
                node.number = ReadDouble(p_);
                p_ += 8;
                // The scanner never yields a negative, NaN or infinite constant.
                if (!std::isfinite(node.number) || std::signbit(node.number)) {
                    return false;
                }
                break;
            case Op::Time:
                if (!Take(8)) {
                    return false;
                }
                node.time.innards[0] = ReadU32(p_);
                node.time.innards[1] = ReadU32(p_ + 4);
                p_ += 8;
                if (!IsValidTimeDate(node.time)) {
                    return false;
                }
                break;
            case Op::Item:
            case Op::Variable: {
                if (!ReadName(node.text)) {
                    return false;
                }
                auto it = variables_.find(FoldName(node.text));
                // The compiler decides item or variable by what was assigned before.
                if ((op == Op::Variable) != (it != variables_.end())) {
                    return false;
                }
                node.slot = op == Op::Variable ? it->second : 0;
                break;
            }
            case Op::Assign:
                if (!ReadName(node.text)) {
                    return false;
                }
                operands = 1;
                break;
            case Op::Keyword: {
                // Stored in the spelling the compiler gives it, so that it shows back the same.
                if (!Take(1) || !Take(1 + static_cast<std::size_t>(*p_))) {
                    return false;
                }
                std::size_t length = *p_++;
                node.text.assign(reinterpret_cast<const char*>(p_), length);
                p_ += length;
                const char* spelling = FindNameKeyword(node.text);
                // The lookup ignores case, so "cn" finds "CN" but is refused here for not being
                // spelled that way.
                if (spelling == nullptr || node.text != spelling) {
                    return false;
                }
                break;
            }
            case Op::Call: {
                if (!Take(2)) {
                    return false;
                }
                node.function = p_[0];
                operands = p_[1];
                p_ += 2;
                const FunctionInfo* info = FunctionById(node.function);
                // The later checks dereference FunctionById for this same id without a test,
                // relying on this one.
                if (info == nullptr || !ArgumentCountFits(*info, operands)) {
                    return false;
                }
                break;
            }
            case Op::Statement: {
                // A statement is exactly one finished tree. A lone keyword has no parent whose
                // operand check would catch it, so it is refused here.
                if (stack_.size() != 1 || program_.nodes[stack_.back()].op == Op::Keyword) {
                    return false;
                }
                program_.statements.push_back(stack_.back());
                stack_.pop_back();
                // Statement makes no node of its own, so it skips the operand and Push steps
                // below.
                continue;
            }
            default:
                if (IsUnary(op)) {
                    operands = 1;
                } else if (IsBinary(op)) {
                    operands = 2;
                } else {
                    return false;
                }
                break;
        }
        // Without this test the iterator arithmetic below would reach before the start of the
        // stack.
        if (stack_.size() < operands) {
            return false;
        }
        // The topmost entries become the children in source order: with 4, 7, 9 on the stack, a
        // binary operator gets 7 and 9 and leaves 4.
        node.children.assign(stack_.end() - static_cast<std::ptrdiff_t>(operands), stack_.end());
        stack_.resize(stack_.size() - operands);
        const bool takesKeyword = op == Op::Call && FunctionById(node.function)->rule == ArgRule::NameKeyword;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            Op child = program_.nodes[node.children[i]].op;
            // An assignment or a remark is a whole statement, never an operand; a keyword is
            // @Name's first argument and nothing else.
            if (child == Op::Assign || child == Op::Remark || (child == Op::Keyword) != (takesKeyword && i == 0)) {
                return false;
            }
        }
        if (op == Op::Call && FunctionById(node.function)->rule == ArgRule::ItemName) {
            // front() needs an argument, so a function with the ItemName rule must require at
            // least one. Variable is accepted too, since an earlier assignment to the name changes
            // its opcode.
            Op argument = program_.nodes[node.children.front()].op;
            if (argument != Op::Item && argument != Op::Variable) {
                return false;
            }
        }
        if (op == Op::Call && node.function == FN_TEXT && node.children.size() == 2) {
            // The compiler refuses format codes written as a constant that it does not know.
            const Node& format = program_.nodes[node.children[1]];
            std::string why;
            if (format.op == Op::Text && !FormatCodesKnown(format.text, why)) {
                return false;
            }
        }
        if (op == Op::Assign) {
            // A repeated assignment finds the existing entry and keeps its slot; a new name gets
            // the next number, counted from 0.
            auto [it, inserted] = variables_.emplace(FoldName(node.text), static_cast<uint16_t>(variables_.size()));
            (void)inserted;
            node.slot = it->second;
        }
        if (!Push(std::move(node))) {
            return false;
        }
    }
    return false;  // ran off the end without Op::End
}

}  // namespace

bool IsUnary(Op op) {
    return op == Op::Negate || op == Op::Not;
}

bool IsBinary(Op op) {
    // Relies on the numeric order of Op: a new pairwise operator has to lie between List and Or,
    // and nothing else may.
    return (op >= Op::List && op <= Op::Or) || IsPermuted(op);
}

bool IsPermuted(Op op) {
    return op >= Op::PermutedEqual && op <= Op::PermutedDivide;
}

Op PairwiseOf(Op permuted) {
    switch (permuted) {
        case Op::PermutedEqual: return Op::Equal;
        case Op::PermutedNotEqual: return Op::NotEqual;
        case Op::PermutedLess: return Op::Less;
        case Op::PermutedGreater: return Op::Greater;
        case Op::PermutedLessEqual: return Op::LessEqual;
        case Op::PermutedGreaterEqual: return Op::GreaterEqual;
        case Op::PermutedAdd: return Op::Add;
        case Op::PermutedSubtract: return Op::Subtract;
        case Op::PermutedMultiply: return Op::Multiply;
        case Op::PermutedDivide: return Op::Divide;
        // An operator that is not permuted comes back unchanged.
        default: return permuted;
    }
}

std::string FoldName(const std::string& name) {
    return utf8::FoldName(name);
}

// The header space is reserved first and filled last, because the total length and the checksum
// are known only once the code is complete. On failure out is left holding the unfinished bytes.
bool EncodeProgram(const Program& program, std::vector<uint8_t>& out) {
    out.assign(kHeaderSize, 0);
    for (uint32_t statement : program.statements) {
        EmitNode(program, statement, out);
        out.push_back(static_cast<uint8_t>(Op::Statement));
        if (out.size() > kMaxCompiledSize) {
            return false;
        }
    }
    out.push_back(static_cast<uint8_t>(Op::End));
    if (out.size() > kMaxCompiledSize) {
        return false;
    }
    std::vector<uint8_t> header;
    AppendU32(header, kFormulaMagic);
    AppendU16(header, kFormulaVersion);
    // The count fits 16 bits: a statement takes at least two bytes and the size limit has already
    // been passed.
    AppendU16(header, static_cast<uint16_t>(program.statements.size()));
    AppendU32(header, static_cast<uint32_t>(out.size()));
    AppendU32(header, Checksum(out.data() + kHeaderSize, out.size() - kHeaderSize));
    std::memcpy(out.data(), header.data(), kHeaderSize);
    return true;
}

// Takes no size, so the caller must make sure that kHeaderSize bytes are readable. The length
// given, 17 to 65535, is only the header's claim; the caller has to compare it with what it really
// holds.
bool ReadHeader(const uint8_t* bytes, std::size_t& totalLength) {
    if (bytes == nullptr || ReadU32(bytes) != kFormulaMagic || ReadU16(bytes + 4) != kFormulaVersion) {
        return false;
    }
    totalLength = ReadU32(bytes + 8);
    return totalLength > kHeaderSize && totalLength <= kMaxCompiledSize;
}

bool DecodeProgram(const uint8_t* bytes, std::size_t size, Program& out) {
    out = Program{};
    std::size_t total = 0;
    // The order matters: the size test makes the header readable, and the exact match of total and
    // size comes before the checksum runs over the code.
    if (size < kHeaderSize || !ReadHeader(bytes, total) || total != size) {
        return false;
    }
    if (ReadU32(bytes + 12) != Checksum(bytes + kHeaderSize, size - kHeaderSize)) {
        return false;
    }
    Decoder decoder(bytes + kHeaderSize, size - kHeaderSize, out);
    // The checksum does not cover the header, so the statement count from bytes 6 and 7 is checked
    // by Run itself.
    if (!decoder.Run(ReadU16(bytes + 6))) {
        // Drops the nodes decoded before the failure, so the caller gets an empty program rather
        // than part of one.
        out = Program{};
        return false;
    }
    return true;
}

}  // namespace notescore::formula
