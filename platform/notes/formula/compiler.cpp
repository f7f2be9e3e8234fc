// Recursive descent over the operator levels, loosest first:
//   & |   then   = != < > <= >= (and permuted *= ...)   then   + - *+ *-   then   * / ** */
//   then   unary - !   then   :
// Every level is left-associative. Parentheses, calls and operators nest at most kMaxDepth
// deep, so neither this parser nor the evaluator can run out of stack on hostile input.
#include "compiler.h"

#include <map>
#include <string>

#include "format_codes.h"
#include "functions.h"
#include "notescore/status.h"
#include "scanner.h"
#include "text_functions.h"

namespace notescore::formula {
namespace {

// Compiles formula source into a Program and, through CompileToBytes, into its stored bytes. The
// Parser holds one token in current_; its parse methods leave it on the first token they did not
// use, append nodes straight to the caller's Program and return their indices. Children are added
// before their parent, so a child's index is always the smaller. Errors are thrown as
// CompileFailure from any depth and caught in CompileSource, which empties the Program and fills
// the FormulaError.
struct CompileFailure {
    Status status;
    Position where;
    std::string reason;
};

// Good for one source. It keeps a view of the source and a reference to the Program, so both must
// outlive it.
class Parser {
public:
    // Reads the first token, so building a Parser can already throw; CompileSource therefore
    // builds it inside its try block.
    Parser(std::string_view source, Program& program) : source_(source), scanner_(source), program_(program) {
        Advance();
    }

    void ParseFormula();

private:
    void Advance();
    [[noreturn]] void Fail(Status status, const Position& where, std::string reason);
    [[noreturn]] void Unexpected(const char* wanted);
    void Expect(Token token, const char* wanted);

    uint32_t ParseStatement();
    uint32_t ParseExpression();
    uint32_t ParseLogic();
    uint32_t ParseComparison();
    uint32_t ParseAdditive();
    uint32_t ParseMultiplicative();
    uint32_t ParseUnary();
    uint32_t ParseList();
    uint32_t ParsePrimary();
    uint32_t ParseCall(const Lexeme& name);
    uint32_t ParseRemark();
    void CheckFormatCodes(const Node& call, const Position& formatAt);
    std::string Found() const;
    uint32_t ParseNameKeyword(const FunctionInfo& info);

    uint32_t AddNode(Node node, const Position& where);
    uint32_t AddBinary(Op op, uint32_t left, uint32_t right, const Position& where);
    void Enter(const Position& where);
    void Leave() { --nesting_; }

    std::string_view source_;
    Scanner scanner_;
    Program& program_;
    Lexeme current_;
    // Height of the tree under each node, with the same indices as program_.nodes; AddNode keeps
    // the two in step.
    std::vector<int> depths_;
    std::map<std::string, uint16_t> variables_;  // folded name -> slot
    // Levels open at this moment in the descent, counted before any node for them exists.
    int nesting_ = 0;
};

// The one place where scanner errors are raised, so the parse methods need not look for
// Token::Error. For such a token, value holds the reason.
void Parser::Advance() {
    current_ = scanner_.Next();
    if (current_.token == Token::Error) {
        Fail(ERR_FORMULA_SYNTAX, current_.where, current_.value);
    }
}

// Does not return, so callers need no return after it. The matching Leave calls are skipped, which
// does not matter because the Parser goes away with the exception.
void Parser::Fail(Status status, const Position& where, std::string reason) {
    throw CompileFailure{status, where, std::move(reason)};
}

// The token at hand as the source has it: "'REM'", "'*='", "the text \"a\"".
std::string Parser::Found() const {
    if (current_.token == Token::End) {
        return "the end of the formula";
    }
    // Keeps a message readable when the token is a long text: the first 40 bytes are shown, then
    // "...".
    constexpr std::size_t kShown = 40;
    std::string_view text = source_.substr(current_.where.offset, current_.where.length);
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown) {
        shown += "...";
    }
    if (current_.token == Token::Text) {
        return "the text " + shown;
    }
    if (current_.token == Token::Rem) {
        return "'" + shown + "' (REM begins a remark, a statement of its own: REM \"...\";)";
    }
    return "'" + shown + "'";
}

void Parser::Unexpected(const char* wanted) {
    Fail(ERR_FORMULA_SYNTAX, current_.where, std::string("expected ") + wanted + ", found " + Found());
}

void Parser::Expect(Token token, const char* wanted) {
    if (current_.token != token) {
        Unexpected(wanted);
    }
    Advance();
}

// Called before the parser recurses, so the limit bounds its own stack. AddNode checks the height
// of the finished tree, and both are needed: parentheses nest without adding nodes, while a long
// chain of operators builds a tall tree in a loop without nesting.
void Parser::Enter(const Position& where) {
    if (++nesting_ > kMaxDepth) {
        Fail(ERR_FORMULA_TOO_DEEP, where, "nested more than " + std::to_string(kMaxDepth) + " levels deep");
    }
}

// A leaf has height 1, a:b has 2 and a:b:c has 3, since each further operator takes the tree so
// far as its left child.
uint32_t Parser::AddNode(Node node, const Position& where) {
    int depth = 0;
    for (uint32_t child : node.children) {
        depth = std::max(depth, depths_[child]);
    }
    if (depth + 1 > kMaxDepth) {
        Fail(ERR_FORMULA_TOO_DEEP, where, "nested more than " + std::to_string(kMaxDepth) + " levels deep");
    }
    node.line = where.line;
    node.column = where.column;
    // The node and its height must be pushed together, or the indices of the two vectors drift
    // apart.
    program_.nodes.push_back(std::move(node));
    depths_.push_back(depth + 1);
    // Nodes are referred to by index because a pointer would not survive the vector growing.
    return static_cast<uint32_t>(program_.nodes.size() - 1);
}

uint32_t Parser::AddBinary(Op op, uint32_t left, uint32_t right, const Position& where) {
    Node node;
    node.op = op;
    node.children = {left, right};
    return AddNode(std::move(node), where);
}

// Semicolons separate statements, and extra ones are skipped at the start, in between and at the
// end: ";;a;;b;" has two statements. A source with nothing but semicolons counts as empty.
void Parser::ParseFormula() {
    while (current_.token == Token::Semicolon) {
        Advance();
    }
    if (current_.token == Token::End) {
        Fail(ERR_FORMULA_SYNTAX, current_.where, "the formula is empty");
    }
    while (current_.token != Token::End) {
        program_.statements.push_back(ParseStatement());
        if (current_.token == Token::End) {
            break;
        }
        // The statement ended at a token that can neither continue nor close it, as b does in "a
        // b".
        if (current_.token != Token::Semicolon) {
            Unexpected("an operator or ';'");
        }
        while (current_.token == Token::Semicolon) {
            Advance();
        }
    }
    if (program_.statements.size() > 0xFFFF) {
        Fail(ERR_FORMULA_TOO_LONG, current_.where, "more than 65,535 statements");
    }
    // The cast loses nothing: a statement adds at most one variable, and the count of statements
    // has just been limited to 0xFFFF.
    program_.variableCount = static_cast<uint16_t>(variables_.size());
}

// REM "text" or REM {text}: a remark, kept in the compiled formula and shown back.
uint32_t Parser::ParseRemark() {
    // Kept so that the node carries the position of REM and not that of its text.
    Lexeme keyword = current_;
    Advance();
    if (current_.token != Token::Text) {
        Unexpected("a text after REM (REM \"remark\" or REM {remark})");
    }
    Node node;
    node.op = Op::Remark;
    node.text = current_.value;
    Advance();
    return AddNode(std::move(node), keyword.where);
}

uint32_t Parser::ParseStatement() {
    if (current_.token == Token::Rem) {
        return ParseRemark();
    }
    if (current_.token == Token::Name) {
        // A name followed by ":=" assigns a temporary variable.
        Scanner probe = scanner_;
        // The probe is a copy of the scanner, so looking past the name moves nothing and needs no
        // undoing. An error token seen here is not lost: the real scanner meets it again at the
        // next Advance.
        Lexeme next = probe.Next();
        if (next.token == Token::Assign) {
            Lexeme name = current_;
            Advance();
            Advance();
            // Parsed before the name is entered in variables_, so in a first "x := x + 1" the x on
            // the right is still the item; in later statements it is the variable.
            uint32_t value = ParseExpression();
            std::string folded = FoldName(name.value);
            // A new name gets the next free slot, while a name assigned before keeps its own,
            // since emplace leaves an existing entry alone. "a := 1; b := 2; a := 3" uses slots 0,
            // 1 and 0.
            auto [it, inserted] = variables_.emplace(folded, static_cast<uint16_t>(variables_.size()));
            (void)inserted;
            Node node;
            node.op = Op::Assign;
            node.text = name.value;
            node.slot = it->second;
            node.children = {value};
            return AddNode(std::move(node), name.where);
        }
    }
    return ParseExpression();
}

uint32_t Parser::ParseExpression() {
    return ParseLogic();
}

// Both operators share one level, so neither binds tighter: a | b & c is read as (a | b) & c.
uint32_t Parser::ParseLogic() {
    uint32_t left = ParseComparison();
    while (current_.token == Token::And || current_.token == Token::Or) {
        Lexeme op = current_;
        Advance();
        uint32_t right = ParseComparison();
        left = AddBinary(op.token == Token::And ? Op::And : Op::Or, left, right, op.where);
    }
    return left;
}

// Comparisons can be chained, and a < b < c compares the result of a < b with c.
uint32_t Parser::ParseComparison() {
    uint32_t left = ParseAdditive();
    for (;;) {
        Op op;
        switch (current_.token) {
            case Token::Equal: op = Op::Equal; break;
            case Token::NotEqual: op = Op::NotEqual; break;
            case Token::Less: op = Op::Less; break;
            case Token::Greater: op = Op::Greater; break;
            case Token::LessEqual: op = Op::LessEqual; break;
            case Token::GreaterEqual: op = Op::GreaterEqual; break;
            case Token::PermutedEqual: op = Op::PermutedEqual; break;
            case Token::PermutedNotEqual: op = Op::PermutedNotEqual; break;
            case Token::PermutedLess: op = Op::PermutedLess; break;
            case Token::PermutedGreater: op = Op::PermutedGreater; break;
            case Token::PermutedLessEqual: op = Op::PermutedLessEqual; break;
            case Token::PermutedGreaterEqual: op = Op::PermutedGreaterEqual; break;
            // The token is left unread, so that the looser level that called can try it as one of
            // its own operators.
            default: return left;
        }
        // The node gets the operator's position, taken before Advance replaces current_.
        Position where = current_.where;
        Advance();
        uint32_t right = ParseAdditive();
        left = AddBinary(op, left, right, where);
    }
}

// The loop makes the tree lean left, which matters for subtraction: 10 - 3 - 2 is (10 - 3) - 2 =
// 5. Recursing for the right side would give 9.
uint32_t Parser::ParseAdditive() {
    uint32_t left = ParseMultiplicative();
    for (;;) {
        Op op;
        switch (current_.token) {
            case Token::Plus: op = Op::Add; break;
            case Token::Minus: op = Op::Subtract; break;
            case Token::PermutedPlus: op = Op::PermutedAdd; break;
            case Token::PermutedMinus: op = Op::PermutedSubtract; break;
            default: return left;
        }
        Position where = current_.where;
        Advance();
        uint32_t right = ParseMultiplicative();
        left = AddBinary(op, left, right, where);
    }
}

// Called by ParseAdditive for each operand, which is what makes these operators bind tighter: in 2
// + 3 * 4 the right operand is all of 3 * 4.
uint32_t Parser::ParseMultiplicative() {
    uint32_t left = ParseUnary();
    for (;;) {
        Op op;
        switch (current_.token) {
            case Token::Star: op = Op::Multiply; break;
            case Token::Slash: op = Op::Divide; break;
            case Token::PermutedStar: op = Op::PermutedMultiply; break;
            case Token::PermutedSlash: op = Op::PermutedDivide; break;
            default: return left;
        }
        Position where = current_.where;
        Advance();
        uint32_t right = ParseUnary();
        left = AddBinary(op, left, right, where);
    }
}

// Applies to a whole list, as ':' binds tighter: -1:2 negates both entries when the minus is a
// token of its own. Repeated signs recurse, so each one counts as a level.
uint32_t Parser::ParseUnary() {
    if (current_.token == Token::Minus || current_.token == Token::Not) {
        Lexeme op = current_;
        Advance();
        Enter(op.where);
        uint32_t operand = ParseUnary();
        Leave();
        Node node;
        node.op = op.token == Token::Minus ? Op::Negate : Op::Not;
        node.children = {operand};
        return AddNode(std::move(node), op.where);
    }
    return ParseList();
}

// The entries are primaries, so a minus token after ':' is refused and needs parentheses, as in
// 1:(-2).
uint32_t Parser::ParseList() {
    uint32_t left = ParsePrimary();
    while (current_.token == Token::Colon) {
        Position where = current_.where;
        Advance();
        uint32_t right = ParsePrimary();
        left = AddBinary(Op::List, left, right, where);
    }
    return left;
}

uint32_t Parser::ParsePrimary() {
    Lexeme lexeme = current_;
    Node node;
    switch (lexeme.token) {
        case Token::Text:
            node.op = Op::Text;
            node.text = lexeme.value;
            Advance();
            return AddNode(std::move(node), lexeme.where);
        case Token::Number:
            node.op = Op::Number;
            node.number = lexeme.number;
            Advance();
            return AddNode(std::move(node), lexeme.where);
        case Token::Time:
            node.op = Op::Time;
            node.time = lexeme.time;
            Advance();
            return AddNode(std::move(node), lexeme.where);
        case Token::Name: {
            auto it = variables_.find(FoldName(lexeme.value));
            // The order in the source decides: a name is a variable only if an earlier statement
            // assigned it, and from then on it hides an item of the same name. The spelling is
            // kept as written; only the lookup folds it.
            node.op = it == variables_.end() ? Op::Item : Op::Variable;
            node.slot = it == variables_.end() ? 0 : it->second;
            node.text = lexeme.value;
            Advance();
            return AddNode(std::move(node), lexeme.where);
        }
        case Token::Function: Advance(); return ParseCall(lexeme);
        case Token::Keyword:
            // Reached for a keyword in any other place, since ParseCall reads the permitted one
            // itself without coming through here.
            Fail(ERR_FORMULA_SYNTAX, lexeme.where,
                 "[" + lexeme.value + "] is a keyword: only @Name takes one, as its first argument");
        // Parentheses add no node of their own; only the shape of the tree shows them. An
        // expression is parsed inside, not a statement, so ":=" is not accepted there.
        case Token::LeftParen: {
            Advance();
            Enter(lexeme.where);
            uint32_t inner = ParseExpression();
            Leave();
            Expect(Token::RightParen, "')'");
            return inner;
        }
        default: Unexpected("a value");
    }
}

// Starts with current_ just after the function's name. The parentheses may be left out, which
// counts as no arguments and goes through the same count check.
uint32_t Parser::ParseCall(const Lexeme& name) {
    const FunctionInfo* info = FindFunction(name.value);
    if (info == nullptr) {
        Fail(ERR_FORMULA_UNKNOWN_FUNCTION, name.where,
             "unknown function " + name.value +
                 "; the functions a column formula may use are listed in docs/formulas.md");
    }
    Node node;
    node.op = Op::Call;
    node.function = info->id;
    Position secondAt;  // where the second argument begins
    if (current_.token == Token::LeftParen) {
        Advance();
        Enter(name.where);
        if (current_.token != Token::RightParen) {
            for (;;) {
                // The keyword has to be read here because ParseExpression would end in
                // ParsePrimary, which refuses keywords.
                if (info->rule == ArgRule::NameKeyword && node.children.empty()) {
                    node.children.push_back(ParseNameKeyword(*info));
                    if (current_.token != Token::Semicolon) {
                        break;
                    }
                    Advance();
                    continue;
                }
                // Catches an argument that does not begin with a name and points at it. One that
                // only begins with a name, such as a + 1, passes here and is refused by the check
                // of the node after the loop.
                if (info->rule == ArgRule::ItemName && node.children.empty()) {
                    if (current_.token != Token::Name) {
                        Fail(ERR_FORMULA_ARGUMENT_VALUE, current_.where,
                             std::string(info->name) + " takes the name of an item");
                    }
                }
                // One argument is done, so current_ is the start of the second; CheckFormatCodes
                // needs the place for its message.
                if (node.children.size() == 1) {
                    secondAt = current_.where;
                }
                node.children.push_back(ParseExpression());
                // Checked inside the loop, so an overlong list ends at the first argument past the
                // limit.
                if (node.children.size() > kAnyCount) {
                    Fail(ERR_FORMULA_ARGUMENTS, name.where, "too many arguments to " + std::string(info->name));
                }
                if (current_.token != Token::Semicolon) {
                    break;
                }
                // A semicolon promises another argument, so a call ending in ";)" fails with
                // "expected a value".
                Advance();
            }
        }
        Leave();
        Expect(Token::RightParen, "';' or ')'");
    }
    if (!ArgumentCountFits(*info, node.children.size())) {
        Fail(ERR_FORMULA_ARGUMENTS, name.where,
             std::string(info->name) + " does not take " + std::to_string(node.children.size()) + " argument(s)");
    }
    // front() needs an argument, so this has to stay after the count check. The node's op tells
    // whether the whole argument was a bare name.
    if (info->rule == ArgRule::ItemName) {
        Op op = program_.nodes[node.children.front()].op;
        if (op != Op::Item && op != Op::Variable) {
            Fail(ERR_FORMULA_ARGUMENT_VALUE, name.where, std::string(info->name) + " takes the name of an item");
        }
    }
    CheckFormatCodes(node, secondAt);
    return AddNode(std::move(node), name.where);
}

// A format written as a text constant is checked here, so that a code the core does not
// know is refused with the formula rather than at the first document.
void Parser::CheckFormatCodes(const Node& call, const Position& formatAt) {
    if (call.function != FN_TEXT || call.children.size() != 2) {
        return;
    }
    const Node& format = program_.nodes[call.children[1]];
    // A format put together from parts, even from two constants, is not a Text node and passes
    // unchecked; its codes are known only when the formula runs.
    if (format.op != Op::Text) {
        return;
    }
    std::string why;
    if (!FormatCodesKnown(format.text, why)) {
        Fail(ERR_FORMULA_ARGUMENT_VALUE, formatAt, why);
    }
}

// @Name's first argument: one of its keywords, kept in the spelling of the list.
uint32_t Parser::ParseNameKeyword(const FunctionInfo& info) {
    Lexeme lexeme = current_;
    if (lexeme.token != Token::Keyword) {
        Fail(ERR_FORMULA_ARGUMENT_VALUE, lexeme.where,
             std::string(info.name) + " takes a keyword first, one of " + NameKeywordList());
    }
    // Gives back the list's own spelling or null, so the node does not depend on how the source
    // wrote the keyword.
    const char* spelling = FindNameKeyword(lexeme.value);
    if (spelling == nullptr) {
        Fail(ERR_FORMULA_ARGUMENT_VALUE, lexeme.where,
             std::string(info.name) + " does not take [" + lexeme.value + "]; it takes " + NameKeywordList());
    }
    Advance();
    Node node;
    node.op = Op::Keyword;
    node.text = spelling;
    return AddNode(std::move(node), lexeme.where);
}

std::string Describe(Status status, const Position& where, const std::string& reason) {
    const char* text = StatusText(status);
    return std::string(text != nullptr ? text : "Formula error") + " at line " + std::to_string(where.line) +
           ", column " + std::to_string(where.column) + ": " + reason;
}

// Stops at the largest value instead of wrapping: 70000 gives 65535, where a bare cast would give
// 4464 and point to a wrong place.
uint16_t Clamp16(std::size_t n) {
    return static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

void FillError(FormulaError& error, Status status, const Position& where, const std::string& reason) {
    error.status = status;
    error.line = where.line;
    error.column = where.column;
    error.offset = Clamp16(where.offset);
    error.length = Clamp16(where.length);
    error.message = Describe(status, where, reason);
}

}  // namespace

// Resets both outputs first, so nothing of an earlier compilation remains. On success error stays
// in its default state and 0 is returned.
Status CompileSource(std::string_view source, Program& program, FormulaError& error) {
    program = Program{};
    error = FormulaError{};
    // Checked before the scanner sees the source, so there is no token to point at and the
    // position is the very start.
    if (source.size() > kMaxSourceSize) {
        FillError(error, ERR_FORMULA_TOO_LONG, Position{1, 1, 0, 0}, "the source is longer than 65,535 characters");
        return error.status;
    }
    try {
        Parser parser(source, program);
        parser.ParseFormula();
    } catch (const CompileFailure& failure) {
        // Nodes added before the failure are thrown away, so the caller never gets half a formula.
        program = Program{};
        FillError(error, failure.status, failure.where, failure.reason);
        return error.status;
    }
    return 0;
}

// On failure bytes is empty and error is filled, whether the source or its encoding was refused.
Status CompileToBytes(std::string_view source, std::vector<uint8_t>& bytes, FormulaError& error) {
    bytes.clear();
    Program program;
    if (Status status = CompileSource(source, program, error)) {
        return status;
    }
    // The compiled form has a size limit of its own, so a source within its limit can still fail
    // here. No single token is to blame, and the offset given is the end of the source with length
    // 0.
    if (!EncodeProgram(program, bytes)) {
        bytes.clear();
        Position end{1, 1, source.size(), 0};
        FillError(error, ERR_FORMULA_TOO_LONG, end, "the compiled formula exceeds 65,535 bytes");
        return error.status;
    }
    return 0;
}

}  // namespace notescore::formula
