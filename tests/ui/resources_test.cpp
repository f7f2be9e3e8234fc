// The filter module's resources as the native build carries them, the resource file windres
// compiled from the script, read through the module's instance handle: the three dialog
// templates control by control, the pictures, the string table and the version resource.
#include <cstring>

#include "build_number.h"
#include "product.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Style bits shared by all three expected dialogs; each entry adds its own. WS_CAPTION is itself
// two bits, so a check has to compare the masked style with the whole mask, not with zero.
constexpr uint32_t kPopupCaptionModal = WS_POPUP | WS_CAPTION | DS_MODALFRAME;

// One row of the expected table, filled by position, so a new field must go into every row in the
// same place. Style bits named in none of the kind, must-be-set and must-be-clear fields are not
// checked.
struct ExpectedControl {
    const char* className;
    uint32_t kind;  // BS_* or SS_* in the low bits
    int32_t id;
    const char* text;  // null: a picture of bitmap `picture`
    uint16_t picture;
    // These are dialog units, not pixels: the system scales them by the dialog font, which is why
    // the test also pins the font's size and face.
    int16_t x, y, cx, cy;
    uint32_t styleBits;    // must be set
    uint32_t absentBits;   // must be clear
    uint32_t exStyleBits;  // must be set
};

// One expected template. The controls stand in template order, because the test pairs them with
// the real ones by index and not by id; several share the id -1 and could not be told apart by it.
struct ExpectedDialog {
    uint16_t id;
    bool extended;
    const char* caption;
    int16_t x, y, cx, cy;
    uint32_t styleBits;
    uint32_t absentBits;
    std::vector<ExpectedControl> controls;
};

// The table is built on the first call and lives until the program ends, so callers may keep
// references into it.
const std::vector<ExpectedDialog>& Expected() {
    static const std::vector<ExpectedDialog> dialogs = {
        {IDD_ABOUT,
         true,
         "About Tabulor",
         41,
         63,
         280,
         175,
         kPopupCaptionModal | WS_VISIBLE | DS_CENTER | DS_SYSMODAL | DS_SETFOREGROUND | DS_3DLOOK,
         WS_SYSMENU,
         {
             {"Button", BS_DEFPUSHBUTTON, 1, "&OK", 0, 231, 6, 42, 14, WS_VISIBLE | WS_TABSTOP, 0, 0},
             {"Static", SS_BITMAP, -1, nullptr, 104, 90, 129, 101, 32, SS_SUNKEN | WS_VISIBLE, 0, WS_EX_TRANSPARENT},
             {"Static", SS_LEFT, -1, " Tabulor for Lotus Notes \xC2\xAE", 0, 87, 8, 123, 18,
              SS_CENTERIMAGE | WS_VISIBLE, 0, 0},
             {"Static", SS_BITMAP, -1, nullptr, 105, 6, 14, 53, 28, WS_VISIBLE, 0, 0},
             {"Static", SS_LEFT, -1, "Korvane", 0, 87, 25, 132, 17, WS_VISIBLE, WS_BORDER, 0},
             {"Static", SS_LEFT, -1, "korvane.example", 0, 106, 164, 68, 8, WS_VISIBLE, WS_BORDER, 0},
             {"Static", SS_LEFT, -1, "Tabulor for Lotus Notes V 2.0", 0, 69, 40, 142, 35, WS_BORDER | WS_VISIBLE, 0, 0},
         }},
        {IDD_EXPORT_OPTIONS,
         false,
         "Tabulor for Lotus Notes",
         0,
         0,
         192,
         65,
         kPopupCaptionModal | WS_VISIBLE | DS_CENTER | DS_SYSMODAL | DS_3DLOOK,
         WS_SYSMENU,
         {
             {"Button", BS_GROUPBOX, -1, "Export :", 0, 6, 7, 113, 47, WS_VISIBLE, 0, 0},
             {"Button", BS_AUTORADIOBUTTON, 1019, "All documents", 0, 12, 19, 81, 10, WS_VISIBLE | WS_GROUP, 0, 0},
             {"Button", BS_AUTORADIOBUTTON, 1020, "Selected documents", 0, 12, 33, 81, 10, WS_VISIBLE, WS_GROUP, 0},
             {"Button", BS_DEFPUSHBUTTON, 1021, "&OK", 0, 140, 8, 45, 15, WS_VISIBLE | WS_TABSTOP, 0, 0},
             {"Button", BS_PUSHBUTTON, 1022, "&Cancel", 0, 140, 26, 45, 15, WS_VISIBLE | WS_TABSTOP, 0, 0},
             {"Button", BS_PUSHBUTTON, 1023, "&Help", 0, 140, 45, 45, 15, 0, WS_VISIBLE, 0},
         }},
        {IDD_HELP,
         false,
         "Marquell Help",
         0,
         0,
         319,
         311,
         kPopupCaptionModal | WS_SYSMENU,
         WS_VISIBLE | DS_CENTER | DS_SYSMODAL,
         {
             {"Button", BS_PUSHBUTTON, 2022, "OK", 0, 263, 7, 49, 13, WS_VISIBLE | WS_TABSTOP, 0, 0},
             {"RICHEDIT", ES_AUTOHSCROLL, 2023, "", 0, 7, 28, 305, 263, WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 0},
         }},
    };
    return dialogs;
}

// Window class names ignore case on Windows, so a template may spell "BUTTON" where the table says
// "Button". Neither argument may be null.
bool SameClass(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

class ResourcesTest : public UiTest {};

// Looks up each expected dialog by id and compares it field by field. The traces add the dialog's
// id and the control's index to a failure. A missing template or a different number of controls
// ends the test at once, so later dialogs are then not compared.
TEST_F(ResourcesTest, TemplatesHoldEveryControlAsDesigned) {
    const Win32EmuResourceDirectory* resources = win32emu::ModuleResources(instance);
    ASSERT_NE(resources, nullptr);
    // The loop only looks for dialogs the table knows; this count is what notices an additional
    // one in the module.
    EXPECT_EQ(resources->dialogCount, Expected().size());
    for (const ExpectedDialog& want : Expected()) {
        SCOPED_TRACE(want.id);
        const Win32EmuDialogTemplate* got = win32emu::FindDialog(instance, want.id);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->extended != 0, want.extended);
        EXPECT_STREQ(got->caption, want.caption);
        EXPECT_EQ(got->x, want.x);
        EXPECT_EQ(got->y, want.y);
        EXPECT_EQ(got->cx, want.cx);
        EXPECT_EQ(got->cy, want.cy);
        EXPECT_EQ(got->style & want.styleBits, want.styleBits) << std::hex << got->style;
        EXPECT_EQ(got->style & want.absentBits, 0u) << std::hex << got->style;
        EXPECT_EQ(got->fontPoints, 8);
        EXPECT_STREQ(got->fontFace, "MS Sans Serif");
        // This must stop the test and not just record a failure, since the loop below indexes the
        // template's controls up to the expected count.
        ASSERT_EQ(got->controlCount, want.controls.size());
        for (size_t i = 0; i < want.controls.size(); ++i) {
            const ExpectedControl& w = want.controls[i];
            const Win32EmuControlTemplate& g = got->controls[i];
            SCOPED_TRACE(i);
            EXPECT_TRUE(SameClass(g.className, w.className)) << g.className;
            // The kind is a number in the low bits, not a set of flags: BS_AUTORADIOBUTTON (9)
            // contains the bit of BS_DEFPUSHBUTTON (1). Only masking and comparing for equality
            // tells them apart, and static controls use a wider mask than buttons.
            uint32_t kindMask = SameClass(w.className, "Static") ? SS_TYPEMASK : BS_TYPEMASK;
            // An edit control's low bits are separate flags, so the kind comparison does not
            // apply; its ES_AUTOHSCROLL is covered by the style check further down.
            if (!SameClass(w.className, "RICHEDIT")) {
                EXPECT_EQ(g.style & kindMask, w.kind) << std::hex << g.style;
            }
            EXPECT_EQ(g.id, w.id);
            if (w.text != nullptr) {
                ASSERT_NE(g.text, nullptr);
                EXPECT_STREQ(g.text, w.text);
            } else {
                // A picture control carries its bitmap's number in place of a text, so the text
                // has to be null before the number means anything.
                EXPECT_EQ(g.text, nullptr);
                EXPECT_EQ(g.textResource, w.picture);
            }
            EXPECT_EQ(g.x, w.x);
            EXPECT_EQ(g.y, w.y);
            EXPECT_EQ(g.cx, w.cx);
            EXPECT_EQ(g.cy, w.cy);
            // WS_CHILD is required of every control without being listed in the table. A kind of
            // 0, such as SS_LEFT or BS_PUSHBUTTON, adds nothing here and is only caught by the
            // masked comparison above.
            EXPECT_EQ(g.style & (WS_CHILD | w.styleBits | w.kind), WS_CHILD | w.styleBits | w.kind)
                << std::hex << g.style;
            // For example, the second radio button must not have WS_GROUP: it would start a group
            // of its own, and choosing one button would no longer clear the other.
            EXPECT_EQ(g.style & w.absentBits, 0u) << std::hex << g.style;
            EXPECT_EQ(g.exStyle & w.exStyleBits, w.exStyleBits);
        }
    }
}

// The About box names the maker and the site host from the constants the page uses.
TEST_F(ResourcesTest, AboutBoxTextsComeFromTheProductConstants) {
    const Win32EmuDialogTemplate* about = win32emu::FindDialog(instance, IDD_ABOUT);
    ASSERT_NE(about, nullptr);
    std::vector<std::string> texts;
    for (uint16_t i = 0; i < about->controlCount; ++i) {
        // Picture controls have a null text, from which no std::string may be built.
        if (about->controls[i].text != nullptr) {
            texts.emplace_back(about->controls[i].text);
        }
    }
    // The last text is joined from adjacent literals, so those macros must stay string literals.
    // The search compares whole texts, so a control that merely contains one of them does not
    // count.
    for (const char* text : {TABULOR_MAKER, TABULOR_SITE_HOST, TABULOR_PRODUCT " V " TABULOR_VERSION_TEXT}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
}

// The sizes follow from the About box's controls. With the usual base units of 6 by 13 pixels for
// this font, 101 by 32 dialog units give 101*6/4 = 151.5 and 32*13/8 = 52, so 152 by 52; 53 by 28
// give 79.5 and 45.5, so 80 by 46. Resizing a control means changing its bitmap too.
TEST_F(ResourcesTest, PicturesAre24BitBitmapsOfTheirControlsSize) {
    struct Case {
        uint16_t id;
        int32_t width, height;
    } cases[] = {{IDB_BANNER_MARK, 152, 52}, {IDB_LOGO, 80, 46}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Win32EmuBitmap* bitmap = win32emu::FindBitmap(instance, c.id);
        ASSERT_NE(bitmap, nullptr);
        std::optional<win32emu::BitmapShape> shape = win32emu::ReadBitmapShape(*bitmap);
        ASSERT_TRUE(shape.has_value());
        EXPECT_EQ(shape->width, c.width);
        EXPECT_EQ(shape->height, c.height);
        EXPECT_EQ(shape->bitsPerPixel, 24);
        // Zero means uncompressed rows, which the size calculation below depends on.
        EXPECT_EQ(shape->compression, 0u);
        // A bitmap resource is the .bmp file without its 14-byte file header: the 40-byte
        // info header and the rows, each padded to four bytes.
        uint32_t rowBytes = (static_cast<uint32_t>(c.width) * 3 + 3) / 4 * 4;
        EXPECT_EQ(bitmap->size, 40 + rowBytes * static_cast<uint32_t>(c.height));
    }
}

TEST_F(ResourcesTest, StringTableHoldsTheMessages) {
    struct Case {
        uint16_t id;
        const char* text;  // null: our own text, checked for substance
    } cases[] = {
        {13184, "Unable to open ASCII output file."},
        {13185, "Unable to access list of selected notes."},
        {13186, "NULL database handle in View Data structure."},
        {13187, "No Item name specified to export from notes."},
        {13188, "Unable to open note."},
        {13189, "Unable to close note."},
        {13190, "Unable to write to ASCII output file."},
        {MSG_TOO_MANY_COLUMNS, nullptr},
        {MSG_LOCK_FAILED, nullptr},
        {MSG_MALFORMED_RESULT, nullptr},
    };
    const Win32EmuResourceDirectory* resources = win32emu::ModuleResources(instance);
    ASSERT_NE(resources, nullptr);
    // Every listed id is looked up below, so an equal count also rules out strings that are not
    // listed here.
    EXPECT_EQ(resources->stringCount, std::size(cases));
    // 65001 is the code page number of UTF-8.
    EXPECT_EQ(resources->codePage, 65001);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        char buffer[256];
        int length = LoadStringA(instance, c.id, buffer, sizeof buffer);
        std::optional<std::string> text = win32emu::FindString(instance, c.id);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(length, static_cast<int>(text->size()));
        EXPECT_EQ(std::string(buffer), *text);
        if (c.text != nullptr) {
            EXPECT_EQ(*text, c.text);
        } else {
            EXPECT_LE(text->size(), 255u);  // fits the message buffer whole
            EXPECT_GT(text->size(), 40u);
        }
        // Through the core's OSLoadString (707), as ReportMessage loads it.
        char loaded[256] = {};
        // The load is offered 255 of the 256 bytes; the last stays zero from the initializer, so
        // the text read back is terminated even if the load fills its room.
        EXPECT_EQ(OSLoadString(module, c.id, loaded, 255), text->size());
        EXPECT_EQ(std::string(loaded), *text);
    }
    // The loop has already asserted that this string exists, so the optional can be dereferenced
    // here.
    EXPECT_NE(win32emu::FindString(instance, MSG_TOO_MANY_COLUMNS)->find("289"), std::string::npos);
}

// The buffer size includes the NUL: 21 bytes hold all 20 characters, 20 bytes hold 19, and 1 byte
// holds only the NUL. The last id is 78724, whose low 16 bits are 13188; a lookup that cut ids to
// 16 bits would wrongly find a text.
TEST_F(ResourcesTest, LoadStringCutsAtTheBufferAndKnowsMissingStrings) {
    struct Case {
        UINT id;
        int bufferMax;
        int length;
        const char* text;
    } cases[] = {
        {13188, 256, 20, "Unable to open note."},
        {13188, 21, 20, "Unable to open note."},
        {13188, 20, 19, "Unable to open note"},
        {13188, 1, 0, ""},
        {13183, 256, 0, ""},
        {13194, 256, 0, ""},
        {0x10000u + 13188, 256, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " in " + std::to_string(c.bufferMax));
        char buffer[256];
        // Without this fill, a NUL left over in the buffer could hide a load that writes no
        // terminator, above all for the missing strings, which must still give an empty text.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadStringA(instance, c.id, buffer, c.bufferMax), c.length);
        EXPECT_STREQ(buffer, c.text);
    }
    // The test program itself carries no resources.
    char buffer[16] = "x";
    EXPECT_EQ(win32emu::ModuleResources(nullptr), nullptr);
    EXPECT_EQ(LoadStringA(nullptr, 13188, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ResourcesTest, VersionResourceNamesProductAndMaker) {
    const Win32EmuResourceDirectory* resources = win32emu::ModuleResources(instance);
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(resources->version, nullptr);
    const Win32EmuVersionInfo& version = *resources->version;
    EXPECT_EQ(version.id, VS_VERSION_INFO);
    // 2.0 and the build number the build derived from the commit.
    const std::vector<uint16_t> numbers{2, 0, TABULOR_VERSION_BUILD, 0};
    EXPECT_EQ(std::vector<uint16_t>(version.fileVersion, version.fileVersion + 4), numbers);
    EXPECT_EQ(std::vector<uint16_t>(version.productVersion, version.productVersion + 4), numbers);
    EXPECT_EQ(version.fileType, static_cast<uint32_t>(VFT_DLL));
    // Reading a missing key with [] adds it with an empty value, so an absent string shows up as a
    // mismatch instead of a crash.
    std::map<std::string, std::string> values;
    for (uint16_t i = 0; i < version.stringCount; ++i) {
        values[version.strings[i].key] = version.strings[i].value;
    }
    EXPECT_EQ(values["CompanyName"], TABULOR_MAKER);
    EXPECT_EQ(values["ProductName"], TABULOR_PRODUCT);
    // A build of main's first-parent line says 2.0.N; any other names its commit after it,
    // carries the private-build flag and says why.
    const std::string text = "2.0." + std::to_string(TABULOR_VERSION_BUILD) + TABULOR_VERSION_SUFFIX;
    EXPECT_EQ(values["ProductVersion"], text);
    EXPECT_EQ(values["FileVersion"], text);
    // A full SHA-1 commit id in hex has 40 characters; an abbreviated one fails here.
    EXPECT_EQ(values["SourceCommit"].size(), 40u);
    EXPECT_EQ(values["SourceCommit"], TABULOR_SOURCE_COMMIT);
#ifdef TABULOR_PRIVATE_BUILD
    EXPECT_EQ(version.fileFlags, static_cast<uint32_t>(VS_FF_PRIVATEBUILD));
    // The version text carries only the first 12 characters of the commit, after "-g".
    EXPECT_NE(text.find("-g" + values["SourceCommit"].substr(0, 12)), std::string::npos);
    EXPECT_EQ(values["PrivateBuild"], TABULOR_PRIVATE_BUILD);
#else
    EXPECT_EQ(version.fileFlags, 0u);
    // This has to use count, because [] would insert the key it is asking about.
    EXPECT_EQ(values.count("PrivateBuild"), 0u);
#endif
    EXPECT_EQ(values["OriginalFilename"], "tabulor.dll");
    // The pair below may only be read once a translation is known to exist: first the language,
    // 0x409 for US English, then the code page, 1200 for UTF-16.
    ASSERT_EQ(version.translationCount, 1);
    EXPECT_EQ(version.translations[0], 0x409);
    EXPECT_EQ(version.translations[1], 1200);
}

}  // namespace
