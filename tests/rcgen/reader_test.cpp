// The resource generator reads a preprocessed script as windres reads it: strings in the
// declared code page, the resource compiler's default styles and NOT, and a refusal with
// file and line for anything it would otherwise leave out of the native build.
#include <gtest/gtest.h>

#include <string>

#include "listing_emitter.h"
#include "rc_lexer.h"
#include "rc_parser.h"

namespace {

// Both stages run with default parse options, and an rcgen::Error from either passes to the
// caller. The name test.rc given here is the one the refusal tests expect in front of a line
// number.
rcgen::Script Read(const std::string& text) {
    return rcgen::Parse(rcgen::Tokenize(text, "test.rc"), rcgen::ParseOptions{});
}

// Turns a refusal into its text. Only rcgen::Error is caught, so another kind of exception still
// fails the test that raised it.
std::string ErrorOf(const std::string& text) {
    try {
        Read(text);
    } catch (const rcgen::Error& error) {
        return error.what();
    }
    // The script was accepted. The callers search this result for a non-empty text, so an accepted
    // script fails their check.
    return "";
}

std::string OneString(const std::string& prefix, const std::string& literal) {
    rcgen::Script script = Read(prefix + "STRINGTABLE\nBEGIN\n 1 " + literal + "\nEND\n");
    return script.strings.at(1);
}

// The expected texts are UTF-8 whatever the script's code page: byte 0x80 in 1252 is the euro sign
// U+20AC, so it comes out as E2 82 AC. In the escapes row, hex 41 and octal 101 are both 65, the
// letter A.
TEST(RcgenReader, StringsAreReadInTheDeclaredCodePage) {
    struct Case {
        const char* name;
        std::string prefix;
        std::string literal;
        std::string utf8;
    } cases[] = {
        {"UTF-8 script", "#pragma code_page(65001)\n", "\"Notes \xC2\xAE\"", "Notes \xC2\xAE"},
        {"1252 script, Latin-1 byte", "#pragma code_page(1252)\n", "\"Notes \xAE\"", "Notes \xC2\xAE"},
        {"1252 script, euro sign", "#pragma code_page(1252)\n", "\"\x80\"", "\xE2\x82\xAC"},
        {"wide octal escape", "", "L\"Notes \\256\"", "Notes \xC2\xAE"},
        {"doubled quote", "", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"adjacent strings are one", "", "\"Tabulor\" \" V \" \"2.0\"", "Tabulor V 2.0"},
        {"escapes", "", "\"a\\tb\\x41\\101\\n\"", "a\tbAA\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OneString(c.prefix, c.literal), c.utf8);
    }
}

// The overlong row spells U+002E in two bytes, C0 AE, where UTF-8 allows only the one-byte form.
// The last row's \256 is the single byte AE, which in a narrow UTF-8 string is only a continuation
// byte; the same escape in an L string is the whole character U+00AE.
TEST(RcgenReader, TextTheCodePageCannotReadIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"no code page declared", "STRINGTABLE\nBEGIN\n 1 \"\xC2\xAE\"\nEND\n", "test.rc:3: text outside ASCII"},
        {"not UTF-8", "#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\xAE\" END\n", "not valid UTF-8"},
        {"overlong UTF-8", "#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\xC0\xAE\" END\n", "not valid UTF-8"},
        {"code page it cannot read", "#pragma code_page(932)\n", "code page 932"},
        {"undefined 1252 byte", "#pragma code_page(1252)\nSTRINGTABLE BEGIN 1 \"\x81\" END\n", "undefined"},
        {"escaped byte in a UTF-8 narrow string", "#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\\256\" END\n",
         "not a whole character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(ErrorOf(c.text).find(c.error), std::string::npos) << ErrorOf(c.text);
    }
}

// Every control starts as a visible child; the terms apply in order, NOT clearing its bits.
// These are the styles windres gives the same statements.
TEST(RcgenReader, ControlStylesAsTheResourceCompilerMakesThem) {
    struct Case {
        const char* style;
        // The starting value is 0x40000000 (child) plus 0x10000000 (visible). For "0 | NOT
        // 0x10000000 | 0x10000" the visible bit goes and 0x10000 is added, which leaves
        // 0x40010000.
        uint32_t expected;
    } cases[] = {
        {"0", 0x50000000u},
        {"0x40000000", 0x50000000u},
        {"0x10000 | 0x40000000", 0x50010000u},
        {"NOT 0x10000000", 0x40000000u},
        {"NOT 0x10000000 | 0x10000000", 0x50000000u},
        {"0x20000 | NOT 0x20000 | 0x20000", 0x50020000u},
        {"0 | NOT 0x10000000 | 0x10000", 0x40010000u},
        {"(1 + 2) & 3", 0x50000003u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        rcgen::Script script =
            Read(std::string("1 DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 5, \"Button\", ") + c.style +
                 ", 1, 2, 3, 4\nEND\n");
        // These two checks stop the test, since the lines after them index the first dialog and
        // its first control.
        ASSERT_EQ(script.dialogs.size(), 1u);
        ASSERT_EQ(script.dialogs[0].controls.size(), 1u);
        EXPECT_EQ(script.dialogs[0].controls[0].style, c.expected);
    }
}

TEST(RcgenReader, DialogsGetCaptionAndFontStyles) {
    rcgen::Script script = Read(
        "#pragma code_page(65001)\n"
        "7 DIALOGEX 1, 2, 30, 40\nSTYLE 0x80000000\nCAPTION \"Hi\"\nFONT 8, \"MS Sans Serif\"\nBEGIN\n"
        " CONTROL 104, -1, \"Static\", 0xE, 90, 129, 101, 32, 0x20\n"
        " CONTROL L\" x \\256\", -1, \"Static\", 0, 1, 2, 3, 4\nEND\n"
        "8 DIALOG 0, 0, 5, 5\nBEGIN\n CONTROL \"g\", 65535, \"Button\", 7, 1, 1, 1, 1\nEND\n");
    ASSERT_EQ(script.dialogs.size(), 2u);
    const rcgen::Dialog& d = script.dialogs[0];
    EXPECT_TRUE(d.extended);
    // 0x80000000 from STYLE, 0x00C00000 for the caption and 0x40 for the font add up to
    // 0x80C00040.
    EXPECT_EQ(d.style, 0x80C00040u);  // WS_CAPTION for CAPTION, DS_SETFONT for FONT
    EXPECT_EQ(d.caption, "Hi");
    EXPECT_EQ(d.fontPoints, 8);
    EXPECT_EQ(d.fontFace, "MS Sans Serif");
    ASSERT_EQ(d.controls.size(), 2u);
    // A number in the text's place refers to a resource, so the text stays unset, which differs
    // from an empty text.
    EXPECT_FALSE(d.controls[0].text.has_value());
    EXPECT_EQ(d.controls[0].textResource, 104);
    EXPECT_EQ(d.controls[0].id, -1);
    EXPECT_EQ(d.controls[0].exStyle, 0x20u);
    EXPECT_EQ(script.dialogs[1].style, 0x80880000u);  // no STYLE: popup, border, system menu
    EXPECT_EQ(script.dialogs[1].controls[0].id, -1);  // a 16-bit -1
    // The listing prints what windres prints when it decompiles the same dialog.
    std::string listing = rcgen::EmitWindresListing(script);
    // The style is the default 0x50000000 with the script's 0xE added. The extended style is
    // printed, followed by a 0, because it is nonzero; the next control has none and its line ends
    // at the height.
    EXPECT_NE(listing.find("CONTROL 104, -1, \"STATIC\", 0x5000000e, 90, 129, 101, 32, 0x20, 0\n"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("CONTROL L\" x \\256\", -1, \"STATIC\", 0x50000000, 1, 2, 3, 4\n"), std::string::npos)
        << listing;
    // The id is held as -1, yet a plain DIALOG lists it as 65535, while the DIALOGEX controls
    // above list -1.
    EXPECT_NE(listing.find("CONTROL \"g\", 65535, \"BUTTON\", 0x50000007, 1, 1, 1, 1\n"), std::string::npos)
        << listing;
}

// Whatever the native build would silently lose or misread is refused, with the line.
TEST(RcgenReader, StatementsItCannotCarryAreRefusedWithTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"a name the preprocessor left", "1 DIALOG 0, 0, IDC_WIDTH, 5\nBEGIN\nEND\n", "test.rc:1: unknown name IDC_WIDTH"},
        {"a shorthand control", "1 DIALOG 0, 0, 5, 5\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, 1\nEND\n",
         "test.rc:3: only CONTROL statements"},
        {"a resource type", "\n5 ICON \"x.ico\"\n", "test.rc:2: resource type ICON"},
        {"a named resource", "ABOUT DIALOG 0, 0, 5, 5\n", "named by text"},
        {"a string twice", "STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "test.rc:4: string 1 is defined twice"},
        {"an empty string", "STRINGTABLE BEGIN 1 \"\" END\n", "empty"},
        {"a dialog twice", "1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n", "dialog 1 is defined twice"},
        {"a missing bitmap file", "104 BITMAP \"no-such.bmp\"\n", "cannot find no-such.bmp"},
        {"an unterminated string", "STRINGTABLE BEGIN 1 \"a\nEND\n", "unterminated string"},
        {"a NUL escape", "STRINGTABLE BEGIN 1 \"a\\0b\" END\n", "NUL"},
        {"a line marker names the file",
         "# 40 \"res/tabulor.rc\"\n\n1 DIALOG 0, 0, 5, 5 BEGIN LTEXT END\n", "res/tabulor.rc:41:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(ErrorOf(c.text).find(c.error), std::string::npos) << ErrorOf(c.text);
    }
}

TEST(RcgenReader, VersionInfo) {
    rcgen::Script script = Read(
        "1 VERSIONINFO\nFILEVERSION 2, 0, 0, 0\nPRODUCTVERSION 2, 0\nFILETYPE 2\nBEGIN\n"
        " BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904B0\"\n  BEGIN\n"
        "   VALUE \"CompanyName\", \"Korvane\"\n   VALUE \"ProductVersion\", \"2\" \".\" \"0\"\n  END\n END\n"
        " BLOCK \"VarFileInfo\"\n BEGIN\n  VALUE \"Translation\", 0x409, 1200\n END\nEND\n");
    ASSERT_TRUE(script.version.has_value());
    EXPECT_EQ(script.version->fileVersion[0], 2);
    EXPECT_EQ(script.version->productVersion[1], 0);
    EXPECT_EQ(script.version->fileType, 2u);
    EXPECT_EQ(script.version->stringBlock, "040904B0");
    ASSERT_EQ(script.version->strings.size(), 2u);
    // The value is written as three adjacent literals, "2", "." and "0", which join as they do in
    // a string table.
    EXPECT_EQ(script.version->strings[1].second, "2.0");
    // The pair is kept as numbers in script order. It matches the block name 040904B0, whose
    // halves are hex 0409 and 04B0, the latter being 1200.
    EXPECT_EQ(script.version->translations, (std::vector<uint16_t>{0x409, 1200}));
}

}  // namespace
