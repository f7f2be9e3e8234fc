/*
 * Builds a Script from the token list by recursive descent: one method for each construct, all
 * moving one shared position forward without going back. Run reads statements until the End token;
 * each statement reads its numbers through the expression methods, fills a local record and adds
 * it to the script once it is complete, except that strings go in one by one. Errors are thrown
 * with the file and line of a token, so a script with an error yields no result at all. Parts of
 * the language that the model has no place for are either read and dropped, such as help ids and
 * memory options, or refused with a message.
 */
#include "rc_parser.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>

namespace rcgen {
namespace {

// Styles a resource compiler gives before a statement's own: every control is a visible
// child; a dialog without STYLE is a bordered popup with a system menu.
constexpr uint32_t kControlBaseStyle = 0x40000000u | 0x10000000u;        // WS_CHILD | WS_VISIBLE
// Stands when a dialog has no STYLE, which replaces it whole. CAPTION and FONT add their bits to
// whatever style is there.
constexpr uint32_t kDialogDefaultStyle = 0x80000000u | 0x00800000u | 0x00080000u;
constexpr uint32_t kCaptionStyle = 0x00C00000u;                             // WS_CAPTION
constexpr uint32_t kSetFontStyle = 0x00000040u;                             // DS_SETFONT

// Compares without regard to case, but just the first argument is raised to upper case, so b must
// be written in capitals or it will not match.
bool SameWord(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) {
            return false;
        }
    }
    return true;
}

// Words that may follow a resource type or STRINGTABLE. They are recognised so that they can be
// skipped; nothing of them reaches the script.
bool IsMemoryOption(const std::string& word) {
    for (const char* option : {"MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "DISCARDABLE",
                               "SHARED", "NONSHARED"}) {
        if (SameWord(word, option)) {
            return true;
        }
    }
    return false;
}

// Good for one Run, which moves the finished script out. The token list must hold at least one
// token and close with End, as Tokenize ensures, because Here reads tokens_[pos_] without a check.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const ParseOptions& options) : tokens_(tokens), options_(options) {}

    Script Run() {
        while (Here().kind != TokenKind::End) {
            Statement();
        }
        if (script_.codePage == 0) {
            script_.codePage = LastCodePage();
        }
        return std::move(script_);
    }

private:
    const Token& Here() const { return tokens_[pos_]; }
    // Returns the token it steps over. On the last token it stays put, so Here remains valid
    // however often Next is called at the end.
    const Token& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

    // Names the current token's place. Checks that run after the tokens in question were consumed
    // use a saved token instead where they throw Error themselves.
    [[noreturn]] void Fail(const std::string& message) const {
        throw Error(Here().Where() + ": " + message);
    }

    bool AtWord(const char* word) const {
        return Here().kind == TokenKind::Word && SameWord(Here().text, word);
    }
    bool AtPunct(char c) const { return Here().kind == TokenKind::Punct && Here().text[0] == c; }

    void ExpectPunct(char c) {
        if (!AtPunct(c)) {
            Fail(std::string("expected '") + c + "'");
        }
        Next();
    }
    void SkipComma() {
        if (AtPunct(',')) {
            Next();
        }
    }
    void Begin() {
        if (AtWord("BEGIN") || AtPunct('{')) {
            Next();
            return;
        }
        Fail("expected BEGIN");
    }
    bool AtEnd() const { return AtWord("END") || AtPunct('}'); }

    uint16_t LastCodePage() const {
        return tokens_.empty() ? 0 : tokens_.back().codePage;
    }

    // ---- expressions ----

    uint32_t Primary() {
        // The reference stays good after Next, since the token list does not change during
        // parsing.
        const Token& token = Here();
        if (token.kind == TokenKind::Number) {
            Next();
            return token.number;
        }
        if (AtPunct('(')) {
            Next();
            uint32_t value = Expression();
            ExpectPunct(')');
            return value;
        }
        if (AtPunct('-')) {
            Next();
            // Unsigned arithmetic wraps by rule: -1 becomes 0xFFFFFFFF, which Coordinate and the
            // control id turn back into -1 by a cast to int32_t.
            return 0u - Primary();
        }
        if (AtPunct('~')) {
            Next();
            return ~Primary();
        }
        if (AtPunct('+')) {
            Next();
            return Primary();
        }
        if (token.kind == TokenKind::Word) {
            // The preprocessor has replaced the macros, so a name still standing where a number
            // belongs has no definition.
            Fail("unknown name " + token.text + " (is the header that defines it included?)");
        }
        Fail("expected a number");
    }
    // Additive, Conjunction and Expression form the ladder of precedence: + and - bind tighter
    // than &, and & tighter than |. So 1 | 6 & 3 + 1 is 1 | (6 & 4), which is 5.
    uint32_t Additive() {
        uint32_t value = Primary();
        while (AtPunct('+') || AtPunct('-')) {
            bool plus = Next().text[0] == '+';
            uint32_t right = Primary();
            value = plus ? value + right : value - right;
        }
        return value;
    }
    uint32_t Conjunction() {
        uint32_t value = Additive();
        while (AtPunct('&')) {
            Next();
            value &= Additive();
        }
        return value;
    }
    uint32_t Expression() {
        uint32_t value = Conjunction();
        while (AtPunct('|')) {
            Next();
            value |= Conjunction();
        }
        return value;
    }

    // "A | NOT B | C": each term in turn, NOT clearing its bits from what stands so far.
    uint32_t Style(uint32_t base) {
        // With the control base 0x50000000, "NOT 0x10000000 | 0x00010000" first clears a bit to
        // leave 0x40000000 and then gives 0x40010000. With base 0, NOT can clear just the bits
        // that earlier terms set.
        uint32_t style = base;
        for (;;) {
            bool clear = false;
            if (AtWord("NOT")) {
                Next();
                clear = true;
            }
            // Reads a Conjunction and not an Expression, which would swallow the | and leave this
            // loop no chance to see a NOT after it.
            uint32_t term = Conjunction();
            style = clear ? (style & ~term) : (style | term);
            if (!AtPunct('|')) {
                return style;
            }
            Next();
        }
    }

    int16_t Coordinate() {
        // The cast makes the wrapped form of a negative number negative again, so -5 passes, while
        // 65535 is out of range and is not taken as -1.
        auto value = static_cast<int32_t>(Expression());
        if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
            Fail("coordinate out of range");
        }
        return static_cast<int16_t>(value);
    }

    // The name passed in goes into the message. A negative number is refused too, since -1 arrives
    // here as 0xFFFFFFFF.
    uint16_t Word16(const char* what) {
        uint32_t value = Expression();
        if (value > 0xFFFFu) {
            Fail(std::string(what) + " does not fit in 16 bits");
        }
        return static_cast<uint16_t>(value);
    }

    uint16_t ResourceId() {
        // Tested before the expression is read, so that a resource named by text gets this message
        // and not the one about an unknown name.
        if (Here().kind == TokenKind::Word || Here().kind == TokenKind::String) {
            Fail("resources named by text are not supported; give " + Here().text + " a number");
        }
        uint16_t id = Word16("a resource id");
        if (id == 0) {
            Fail("resource id 0");
        }
        return id;
    }

    bool AtString() const { return Here().kind == TokenKind::String; }

    // Adjacent strings are one string.
    std::string Text() {
        if (!AtString()) {
            Fail("expected a string");
        }
        // The lexer has already turned both wide and narrow strings into UTF-8, so pieces of
        // either kind can be joined. The first token that is not a string ends the text.
        std::string text;
        while (AtString()) {
            text += Next().text;
        }
        return text;
    }

    void SkipMemoryOptions() {
        while (Here().kind == TokenKind::Word && IsMemoryOption(Here().text)) {
            Next();
        }
    }

    // ---- statements ----

    void Statement() {
        // LANGUAGE and STRINGTABLE come first because they have no id before them; ResourceId
        // would refuse them as names. The script keeps one language, so a later LANGUAGE statement
        // at this level replaces an earlier one.
        if (AtWord("LANGUAGE")) {
            Next();
            script_.language = Language();
            return;
        }
        if (AtWord("STRINGTABLE")) {
            Next();
            StringTable();
            return;
        }
        // Kept so that an error about a resource defined twice points at its id, though by then
        // the position has moved on.
        const Token& start = Here();
        uint16_t id = ResourceId();
        if (Here().kind != TokenKind::Word) {
            Fail("expected a resource type after the id");
        }
        const Token& type = Next();
        SkipMemoryOptions();
        if (SameWord(type.text, "DIALOG") || SameWord(type.text, "DIALOGEX")) {
            DialogStatement(id, SameWord(type.text, "DIALOGEX"), start);
        } else if (SameWord(type.text, "BITMAP")) {
            BitmapStatement(id, start);
        } else if (SameWord(type.text, "VERSIONINFO")) {
            VersionStatement(id);
        } else {
            throw Error(type.Where() + ": resource type " + type.text + " is not supported by the native build");
        }
    }

    uint16_t Language() {
        uint32_t primary = Expression();
        ExpectPunct(',');
        uint32_t sub = Expression();
        if (primary > 0x3FF || sub > 0x3F) {
            Fail("language out of range");
        }
        // The low 10 bits hold the primary language and the 6 above them the sublanguage, which
        // the range test guards. LANGUAGE 9, 1 gives 1 << 10 | 9 = 0x409.
        return static_cast<uint16_t>((sub << 10) | primary);
    }

    void StringTable() {
        SkipMemoryOptions();
        // These options are read to get past them. The value Language returns is dropped here, so
        // a table's own LANGUAGE leaves the script's as it was.
        while (AtWord("LANGUAGE") || AtWord("CHARACTERISTICS") || AtWord("VERSION")) {
            bool language = AtWord("LANGUAGE");
            Next();
            if (language) {
                Language();
            } else {
                Expression();
            }
        }
        Begin();
        while (!AtEnd()) {
            // Next does not move past End, so each loop over a body has to stop there with an
            // error; this one says which keyword is absent.
            if (Here().kind == TokenKind::End) {
                Fail("STRINGTABLE without END");
            }
            const Token& at = Here();
            uint16_t id = Word16("a string id");
            SkipComma();
            std::string text = Text();
            if (text.empty()) {
                throw Error(at.Where() + ": string " + std::to_string(id) + " is empty; an empty string cannot be loaded");
            }
            // emplace does not replace an entry that exists and reports false. The map is shared
            // by all tables, so an id must be unique over the whole script, not just within its
            // table.
            if (!script_.strings.emplace(id, text).second) {
                throw Error(at.Where() + ": string " + std::to_string(id) + " is defined twice");
            }
        }
        Next();
    }

    void DialogStatement(uint16_t id, bool extended, const Token& start) {
        // Ids are compared among dialogs alone; a bitmap may carry the same number.
        for (const Dialog& other : script_.dialogs) {
            if (other.id == id) {
                throw Error(start.Where() + ": dialog " + std::to_string(id) + " is defined twice");
            }
        }
        Dialog dialog;
        dialog.id = id;
        dialog.extended = extended;
        dialog.style = kDialogDefaultStyle;
        dialog.x = Coordinate();
        ExpectPunct(',');
        dialog.y = Coordinate();
        ExpectPunct(',');
        dialog.cx = Coordinate();
        ExpectPunct(',');
        dialog.cy = Coordinate();
        if (AtPunct(',')) {  // help id
            Next();
            Expression();
        }
        // The optional statements may come in any order, and the first token that starts none of
        // them ends the loop. If that token is not BEGIN either, Begin reports it.
        for (;;) {
            if (AtWord("STYLE")) {
                Next();
                dialog.style = Style(0);
            } else if (AtWord("EXSTYLE")) {
                Next();
                dialog.exStyle = Style(0);
            } else if (AtWord("CAPTION")) {
                Next();
                dialog.caption = Text();
                dialog.style |= kCaptionStyle;
            } else if (AtWord("FONT")) {
                Next();
                dialog.fontPoints = Word16("a font size");
                ExpectPunct(',');
                dialog.fontFace = Text();
                dialog.style |= kSetFontStyle;
                // Weight, italic and charset can be left out from the right, and those absent keep
                // the defaults of Dialog. In a plain DIALOG a comma after the face is not
                // consumed, so Begin fails on it.
                if (extended && AtPunct(',')) {
                    Next();
                    dialog.fontWeight = Word16("a font weight");
                    if (AtPunct(',')) {
                        Next();
                        // Any value but 0 becomes 1. Without the comparison, the cast would turn
                        // 256 into 0.
                        dialog.fontItalic = static_cast<uint8_t>(Expression() != 0);
                        if (AtPunct(',')) {
                            Next();
                            dialog.fontCharset = static_cast<uint8_t>(Expression());
                        }
                    }
                }
            } else if (AtWord("LANGUAGE")) {
                Next();
                Language();
            } else if (AtWord("CHARACTERISTICS") || AtWord("VERSION")) {
                Next();
                Expression();
            } else if (AtWord("MENU") || AtWord("CLASS")) {
                Fail("dialog " + Here().text + " is not supported by the native build");
            } else {
                break;
            }
        }
        Begin();
        while (!AtEnd()) {
            if (Here().kind == TokenKind::End) {
                Fail("dialog without END");
            }
            dialog.controls.push_back(ControlStatement(extended));
        }
        Next();
        // Added after its END has been read, with the controls in the order of the script.
        script_.dialogs.push_back(std::move(dialog));
    }

    Control ControlStatement(bool extended) {
        // Short forms such as LTEXT or PUSHBUTTON stand for a class and styles that this parser
        // does not know, so it asks for them to be spelled out.
        if (!AtWord("CONTROL")) {
            Fail("only CONTROL statements are read in dialogs; write " + Here().text +
                 " as CONTROL with its class and style");
        }
        Next();
        Control control;
        // A string fills text; a number leaves text absent and fills textResource. An empty string
        // is still a text, so the two cases stay apart.
        if (AtString()) {
            control.text = Text();
        } else {
            control.textResource = Word16("a picture's resource id");
        }
        ExpectPunct(',');
        auto id = static_cast<int32_t>(Expression());
        // In a plain DIALOG 65535 and -1 mean the same id, since its template stores ids in 16
        // bits. A DIALOGEX has 32 bits for them, so there 65535 stays 65535.
        control.id = (!extended && id == 0xFFFF) ? -1 : id;
        ExpectPunct(',');
        if (AtString()) {
            control.className = Text();
        } else if (Here().kind == TokenKind::Word) {
            // The class may be a bare word or a quoted string, and is kept as spelled.
            control.className = Next().text;
        } else {
            Fail("expected the control's class");
        }
        ExpectPunct(',');
        // Starts from the base style, so a control is a visible child unless NOT takes a bit away.
        control.style = Style(kControlBaseStyle);
        ExpectPunct(',');
        control.x = Coordinate();
        ExpectPunct(',');
        control.y = Coordinate();
        ExpectPunct(',');
        control.cx = Coordinate();
        ExpectPunct(',');
        control.cy = Coordinate();
        // The extended style and, after it, a help id may be left out. A help id can be given only
        // after an extended style, since the position decides which is which.
        if (AtPunct(',')) {
            Next();
            control.exStyle = Style(0);
            if (AtPunct(',')) {  // help id
                Next();
                Expression();
            }
        }
        return control;
    }

    // Returns the whole content of the first candidate that opens, so the order of the list
    // decides when a name exists in several places.
    std::vector<unsigned char> ReadFile(const std::string& name, const Token& at) const {
        std::vector<std::string> candidates;
        bool absolute = !name.empty() && name[0] == '/';
        if (absolute) {
            candidates.push_back(name);
        } else {
            size_t slash = at.file.rfind('/');
            // A relative name is tried next to the script that names it, then in the search
            // directories in their given order. For logo.bmp named in res/app.rc the first try is
            // res/logo.bmp. A script name without a slash leaves the name relative to the working
            // directory.
            candidates.push_back(slash == std::string::npos ? name : at.file.substr(0, slash + 1) + name);
            for (const std::string& dir : options_.searchDirs) {
                candidates.push_back(dir + "/" + name);
            }
        }
        for (const std::string& path : candidates) {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
        throw Error(at.Where() + ": cannot find " + name);
    }

    void BitmapStatement(uint16_t id, const Token& start) {
        if (!AtString()) {
            Fail("expected the bitmap's file name");
        }
        const Token& nameToken = Here();
        Bitmap bitmap;
        bitmap.id = id;
        bitmap.fileName = Text();
        bitmap.bytes = ReadFile(bitmap.fileName, nameToken);
        const std::vector<unsigned char>& b = bitmap.bytes;
        // The size test comes first because the header bytes are read right after it. 54 bytes are
        // the 14 of the BMP file header and the 40 of the usual info header.
        if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
            throw Error(nameToken.Where() + ": " + bitmap.fileName + " is not a BMP file");
        }
        // Bytes 2 to 5 hold the file size with the lowest byte first: 36 04 00 00 is 0x436, or
        // 1078. The top byte is widened to unsigned before the shift, since a value of 0x80 or
        // more would not fit in an int.
        uint32_t declared = b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<uint32_t>(b[5]) << 24);
        if (declared != b.size()) {
            throw Error(nameToken.Where() + ": " + bitmap.fileName + " is cut short or padded (its header says " +
                        std::to_string(declared) + " bytes)");
        }
        for (const Bitmap& other : script_.bitmaps) {
            if (other.id == id) {
                throw Error(start.Where() + ": bitmap " + std::to_string(id) + " is defined twice");
            }
        }
        // b refers to the bytes moved here, so it must not be used after this line.
        script_.bitmaps.push_back(std::move(bitmap));
    }

    // Takes the array by reference, so a caller cannot pass one of another size. "1,2" gives 1, 2,
    // 0, 0; a fifth part is left unread, and Begin then fails on its comma.
    void FourWords(uint16_t (&out)[4]) {
        for (int i = 0; i < 4; ++i) {
            out[i] = Word16("a version part");
            if (i < 3 && !AtPunct(',')) {
                return;  // fewer parts: the rest stay 0
            }
            if (i < 3) {
                Next();
            }
        }
    }

    void VersionStatement(uint16_t id) {
        // The model has room for one version, so a second is refused whatever its id.
        if (script_.version) {
            Fail("a second VERSIONINFO");
        }
        VersionInfo info;
        info.id = id;
        // The fixed fields stand before BEGIN in any order; those left out stay 0.
        for (;;) {
            if (AtWord("FILEVERSION")) {
                Next();
                FourWords(info.fileVersion);
            } else if (AtWord("PRODUCTVERSION")) {
                Next();
                FourWords(info.productVersion);
            } else if (AtWord("FILEFLAGSMASK")) {
                Next();
                info.fileFlagsMask = Expression();
            } else if (AtWord("FILEFLAGS")) {
                Next();
                info.fileFlags = Expression();
            } else if (AtWord("FILEOS")) {
                Next();
                info.fileOs = Expression();
            } else if (AtWord("FILETYPE")) {
                Next();
                info.fileType = Expression();
            } else if (AtWord("FILESUBTYPE")) {
                Next();
                info.fileSubtype = Expression();
            } else {
                break;
            }
        }
        Begin();
        // The loops below need no test for End: that token is neither BLOCK nor VALUE, so the
        // checks at their start fail on it.
        while (!AtEnd()) {
            if (!AtWord("BLOCK")) {
                Fail("expected BLOCK in VERSIONINFO");
            }
            Next();
            std::string name = Text();
            Begin();
            // Block names are strings and are compared exactly, unlike keywords, whose case does
            // not matter.
            if (name == "StringFileInfo") {
                while (!AtEnd()) {
                    if (!AtWord("BLOCK")) {
                        Fail("expected the language BLOCK of StringFileInfo");
                    }
                    Next();
                    // An empty stringBlock stands for "none read yet".
                    if (!info.stringBlock.empty()) {
                        Fail("only one language block is supported");
                    }
                    info.stringBlock = Text();
                    Begin();
                    while (!AtEnd()) {
                        if (!AtWord("VALUE")) {
                            Fail("expected VALUE");
                        }
                        Next();
                        std::string key = Text();
                        ExpectPunct(',');
                        // Kept as a list of pairs, so the values stay in the order of the script.
                        info.strings.emplace_back(key, Text());
                    }
                    Next();
                }
            } else if (name == "VarFileInfo") {
                while (!AtEnd()) {
                    if (!AtWord("VALUE")) {
                        Fail("expected VALUE");
                    }
                    Next();
                    if (Text() != "Translation") {
                        Fail("only the Translation value is supported in VarFileInfo");
                    }
                    // Takes as many numbers as follow and stores them flat: 0x409, 1200 adds two
                    // entries.
                    while (AtPunct(',')) {
                        Next();
                        info.translations.push_back(Word16("a translation"));
                    }
                }
            } else {
                Fail("unknown version block " + name);
            }
            // Closes StringFileInfo or VarFileInfo. The END of the language block was consumed
            // inside, and the Next after this loop takes the END of VERSIONINFO itself.
            Next();
        }
        Next();
        script_.version = std::move(info);
    }

    // Both references point at the caller's objects, which must live as long as the parser.
    const std::vector<Token>& tokens_;
    const ParseOptions& options_;
    size_t pos_ = 0;
    Script script_;
};

}  // namespace

// The parser is a temporary that lasts until Run returns, and the script owns its contents, so
// tokens and options are not needed afterwards.
Script Parse(const std::vector<Token>& tokens, const ParseOptions& options) {
    return Parser(tokens, options).Run();
}

}  // namespace rcgen
