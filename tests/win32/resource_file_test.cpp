// The binary resource file as the headless layer reads it: the filter's own tabulor.res
// (what windres made of the script, the very bytes the module carries), both template forms
// and the parts the script does not use from small files made here, and every kind of damage
// a file can have, each refused with what is wrong and where instead of being misread.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

using Bytes = std::vector<uint8_t>;
using win32emu::ResourceFile;
using win32emu::ResourceId;
using win32emu::ResourceRecord;

// A file that cannot be opened gives an empty vector, not an error; SetUp turns that into a
// failure naming the path.
Bytes CompiledFile() {
    std::ifstream in(TABULOR_RESOURCE_FILE_PATH, std::ios::binary);
    // Stream buffer iterators hand over each byte as it is, where formatted input would skip those
    // that look like white space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites two bytes in place, low byte first. The vector is not grown and the range is not
// checked, so at + 1 must already lie inside it.
void Put16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(Bytes& b, std::size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
uint32_t Get32(const Bytes& b, std::size_t at) {
    // The first three bytes fit in an int after their shifts. The top one is made unsigned first,
    // because a byte of 0x80 or more shifted by 24 would not fit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Little-endian words, strings and alignment, to write templates and records.
struct Writer {
    // Each method appends here and returns the writer, so a chain of calls lists the fields in the
    // order they have in the file.
    Bytes bytes;
    Writer& U16(uint32_t v) {
        // Only the low 16 bits are kept, so U32 can pass its halves and callers can pass flags or
        // characters without a cast.
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Writer& U32(uint32_t v) { return U16(v & 0xFFFFu).U16(v >> 16); }
    Writer& Text(const std::u16string& text) {  // NUL-terminated UTF-16
        for (char16_t c : text) {
            U16(c);
        }
        return U16(0);
    }
    // The word 0xFFFF stands where a string's first character would be and says that a 16-bit
    // number follows. Record headers use this form for numbered types and names, templates for
    // menus, classes and texts.
    Writer& Number(uint16_t n) { return U16(0xFFFF).U16(n); }
    Writer& Id(const ResourceId& id) { return id.numbered ? Number(id.number) : Text(id.name); }
    // Padding is counted from the start of this writer's own bytes. It matches the alignment in
    // the finished file only if these bytes are placed on a DWORD boundary there, as ResFile does
    // for headers and for data.
    Writer& Align4() {
        while (bytes.size() % 4 != 0) {
            bytes.push_back(0);
        }
        return *this;
    }
    Writer& Raw(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// A resource file of the given records, laid out as windres lays them out.
struct Record {
    ResourceId type, name;
    uint16_t language;
    Bytes data;
};
// Puts the leading empty record in front by itself, so callers list only real resources and an
// empty list still gives a valid 32-byte file.
Bytes ResFile(const std::vector<Record>& records) {
    Writer file;
    // Type 0, name 0 and no data: the first record marks a 32-bit resource file. The reader
    // insists on it but does not list it in Records().
    std::vector<Record> all = {{ResourceId::Number(0), ResourceId::Number(0), 0, {}}};
    all.insert(all.end(), records.begin(), records.end());
    for (const Record& r : all) {
        Writer header;
        // The header is built apart from the file because its size must be written before it. It
        // will start 8 bytes into a record, itself on a DWORD boundary, so Align4 here agrees with
        // the file.
        header.Id(r.type).Id(r.name).Align4().U32(0).U16(0x1030).U16(r.language).U32(0).U32(0);
        // DataSize leaves out the padding after the data, while HeaderSize includes these two size
        // fields, hence the 8. With a numbered type and name that is 8 + 4 + 4 + 16 = 32; with
        // "CUSTOM" and "DATA" it is 8 + 14 + 10 + 16 = 48.
        file.U32(static_cast<uint32_t>(r.data.size())).U32(static_cast<uint32_t>(header.bytes.size() + 8));
        // The padding goes to the file and not to the data, so the next record starts on a DWORD
        // whatever this one's length, and DataSize stays exact.
        file.Raw(header.bytes).Raw(r.data).Align4();
    }
    return file.bytes;
}

// The records of a file again, one of them with other data.
Bytes WithData(const ResourceFile& file, std::size_t index, const Bytes& data) {
    std::vector<Record> records;
    for (std::size_t i = 0; i < file.Records().size(); ++i) {
        const ResourceRecord& r = file.Records()[i];
        // Only type, name, language and data are carried over; ResFile works out the sizes anew.
        // Records after the replaced one may therefore move, and offsets taken from the old file
        // do not hold in the new one.
        records.push_back({r.type, r.name, r.language, i == index ? data : Bytes(r.data, r.data + r.size)});
    }
    return ResFile(records);
}

// The offset a refusal names ("at byte N (0x...): ...").
long long OffsetOf(const std::string& error) {
    long long offset = -1;
    // The text must open with these words, otherwise the result is -1. No real offset is negative,
    // so a missing offset fails the comparisons made with it.
    return std::sscanf(error.c_str(), "at byte %lld", &offset) == 1 ? offset : -1;
}

// Reads the compiled file afresh for each test and keeps both its bytes and the parsed form.
// Records point into the bytes instead of copying them, so a test that wants damage patches a copy
// and leaves the vector alone.
class ResourceFileTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        bytes = CompiledFile();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use file
        // without checking it for null.
        ASSERT_FALSE(bytes.empty()) << TABULOR_RESOURCE_FILE_PATH;
        std::string error;
        file = ResourceFile::Read(bytes.data(), bytes.size(), error);
        ASSERT_NE(file, nullptr) << error;
    }
    // The index of a record among file->Records().
    std::size_t IndexOf(uint16_t type, uint16_t name) const {
        // The language is not compared, so the first record of that type and name wins. Records
        // named by string do not match a number.
        for (std::size_t i = 0; i < file->Records().size(); ++i) {
            if (file->Records()[i].type == ResourceId::Number(type) &&
                file->Records()[i].name == ResourceId::Number(name)) {
                return i;
            }
        }
        // The failure is recorded but does not stop the test; the caller goes on with record 0.
        ADD_FAILURE() << "no record of type " << type << " and name " << name;
        return 0;
    }
    const ResourceRecord& RecordOf(uint16_t type, uint16_t name) const { return file->Records()[IndexOf(type, name)]; }

    Bytes bytes;
    std::unique_ptr<ResourceFile> file;
};

// The module carries tabulor.res itself, and the file holds the script's resources, each
// in the script's language, in the order windres wrote them.
TEST_F(ResourceFileTest, TheModuleCarriesTheCompiledFileWhole) {
    // The module handle is used directly as the dlopen handle, so the symbols are looked up in
    // this module.
    void* handle = static_cast<void*>(instance);
    auto* carried = static_cast<const uint8_t*>(dlsym(handle, WIN32EMU_SYMBOL_NAME(WIN32EMU_RESOURCE_FILE)));
    // The symbol is the address of the size, so it is dereferenced below, while the other symbol
    // is the first byte of the data.
    auto* size = static_cast<const uint32_t*>(dlsym(handle, WIN32EMU_SYMBOL_NAME(WIN32EMU_RESOURCE_FILE_SIZE)));
    ASSERT_NE(carried, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(Bytes(carried, carried + *size), bytes);
    EXPECT_EQ(win32emu::ModuleResourceError(instance), "");

    // Listed in file order, since record i is compared with entry i. String tables are stored in
    // blocks of 16 ids numbered from 1, so id 13184 is in block 13184 / 16 + 1 = 825.
    struct Want {
        uint16_t type, name;
    } want[] = {{win32emu::kResourceBitmap, IDB_BANNER_MARK},    {win32emu::kResourceBitmap, IDB_LOGO},
                {win32emu::kResourceDialog, IDD_ABOUT},          {win32emu::kResourceDialog, IDD_HELP},
                {win32emu::kResourceDialog, IDD_EXPORT_OPTIONS}, {win32emu::kResourceString, 13184 / 16 + 1},
                {win32emu::kResourceVersion, VS_VERSION_INFO}};
    // Fatal, because the loop below indexes the records by the length of the list.
    ASSERT_EQ(file->Records().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const ResourceRecord& r = file->Records()[i];
        SCOPED_TRACE(r.type.Describe() + "/" + r.name.Describe());
        EXPECT_EQ(r.type, ResourceId::Number(want[i].type));
        EXPECT_EQ(r.name, ResourceId::Number(want[i].name));
        EXPECT_EQ(r.language, 0x0409);  // LANG_ENGLISH, SUBLANG_ENGLISH_US
        EXPECT_EQ(r.dataOffset % 4, 0u);
        // The record points into the buffer that was passed in, at its stated offset, which shows
        // that the data was not copied.
        EXPECT_EQ(r.data, bytes.data() + r.dataOffset);
        // FindResource finds each, through the module too.
        EXPECT_EQ(win32emu::FindModuleResource(instance, r.type, r.name)->data, carried + r.dataOffset);
    }
    EXPECT_EQ(file->Find(ResourceId::Number(win32emu::kResourceDialog), ResourceId::Number(999)), nullptr);
}

// The templates as windres wrote them, to the bit: the About box extended, the two others
// not, every style with the bits the compiler adds (DS_SETFONT, WS_CHILD, WS_VISIBLE).
TEST_F(ResourceFileTest, TemplatesHoldTheirExactStylesAndFonts) {
    struct Want {
        uint16_t id;
        bool extended;
        uint32_t style;
        uint8_t charset;
        // An id of -1 is stored as 0xFFFF in the plain form, which has 16 bits for it, and as a
        // full 32-bit value in the extended one. Both must come out as -1.
        std::vector<std::pair<int32_t, uint32_t>> controls;  // id, style
    } want[] = {
        {IDD_ABOUT,
         true,
         WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SYSMODAL | DS_SETFOREGROUND | DS_3DLOOK |
             DS_SETFONT,
         1,  // DEFAULT_CHARSET
         {{1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
          {-1, WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_SUNKEN},
          {-1, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE},
          {-1, WS_CHILD | WS_VISIBLE | SS_BITMAP},
          {-1, WS_CHILD | WS_VISIBLE | SS_LEFT},
          {-1, WS_CHILD | WS_VISIBLE | SS_LEFT},
          {-1, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_BORDER}}},
        {IDD_EXPORT_OPTIONS,
         false,
         WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SYSMODAL | DS_3DLOOK | DS_SETFONT,
         0,
         {{-1, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
          {1019, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
          {1020, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON},
          {1021, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
          {1022, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
          {1023, WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP}}},
        {IDD_HELP,
         false,
         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
         0,
         {{2022, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
          {2023, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL}}},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.id);
        const Win32EmuDialogTemplate* dialog = win32emu::FindDialog(instance, w.id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->extended != 0, w.extended);
        EXPECT_EQ(dialog->style, w.style) << std::hex << dialog->style;
        EXPECT_EQ(dialog->exStyle, 0u);
        EXPECT_EQ(dialog->menu, nullptr);
        EXPECT_EQ(dialog->menuId, 0);
        EXPECT_EQ(dialog->windowClass, nullptr);
        EXPECT_EQ(dialog->fontPoints, 8);
        EXPECT_STREQ(dialog->fontFace, "MS Sans Serif");
        // The plain form stores only a point size and a face name. Weight, italic and character
        // set have to read as 0 there, which is why only the extended dialog expects a character
        // set of 1.
        EXPECT_EQ(dialog->fontWeight, 0);
        EXPECT_EQ(dialog->fontItalic, 0);
        EXPECT_EQ(dialog->fontCharset, w.charset);
        // Fatal, because the loop indexes the dialog's controls by the expected count.
        ASSERT_EQ(dialog->controlCount, w.controls.size());
        for (std::size_t i = 0; i < w.controls.size(); ++i) {
            EXPECT_EQ(dialog->controls[i].id, w.controls[i].first) << i;
            EXPECT_EQ(dialog->controls[i].style, w.controls[i].second)
                << i << std::hex << " " << dialog->controls[i].style;
            EXPECT_EQ(dialog->controls[i].creationData, nullptr) << i;
        }
    }
}

// "®" is U+00AE in the file's UTF-16 and comes out as the two UTF-8 bytes C2 AE, the code
// page of the script (65001), in the About box and in any string LoadStringA gives.
TEST_F(ResourceFileTest, TextsAreUtf16InTheFileAndUtf8WhenRead) {
    const ResourceRecord& about = RecordOf(win32emu::kResourceDialog, IDD_ABOUT);
    std::u16string wanted = u" Tabulor for Lotus Notes \u00AE";
    Bytes utf16;
    for (char16_t c : wanted) {
        utf16.push_back(static_cast<uint8_t>(c));
        utf16.push_back(static_cast<uint8_t>(c >> 8));
    }
    // std::search gives the end of the range when nothing matches, so being unequal to the end
    // means that the text was found.
    EXPECT_NE(std::search(about.data, about.data + about.size, utf16.begin(), utf16.end()), about.data + about.size);
    const Win32EmuDialogTemplate* dialog = win32emu::FindDialog(instance, IDD_ABOUT);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->controls[2].text, " Tabulor for Lotus Notes \xC2\xAE");

    // Replaces the string block by one made here and leaves the other records' contents as they
    // were. The bytes stay in a named variable because the file read from them points into it.
    Bytes block = WithData(*file, IndexOf(win32emu::kResourceString, 825), [] {
        Writer w;
        // A string in a block is a count of UTF-16 units followed by the units, without a NUL.
        w.U16(3).U16(u'A').U16(0x00AE).U16(u'B');  // 13184: "A®B"
        // The count is of units, not characters, so one character outside the basic plane counts
        // as 2. The pair gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        w.U16(2).U16(0xD83D).U16(0xDE00);          // 13185: a surrogate pair, U+1F600
        w.U16(1).U16(0xD800);                      // 13186: a lone surrogate
        // A block has 16 entries, even unused ones, so the 13 left over are written as zero
        // counts.
        for (int i = 3; i < 16; ++i) {
            w.U16(0);
        }
        return w.bytes;
    }());
    std::string error;
    auto other = ResourceFile::Read(block.data(), block.size(), error);
    ASSERT_NE(other, nullptr) << error;
    const Win32EmuResourceDirectory& d = other->Directory();
    // Entries of length zero are not listed, so three strings remain of the sixteen entries.
    ASSERT_EQ(d.stringCount, 3);
    EXPECT_EQ(d.codePage, 65001);
    // The literal is split because a hex escape takes every hex digit after it, and the B would
    // otherwise become part of \xAE.
    EXPECT_STREQ(d.strings[0].text,
                 "A\xC2\xAE"
                 "B");
    EXPECT_STREQ(d.strings[1].text, "\xF0\x9F\x98\x80");
    // These three bytes are U+FFFD, the replacement character, which takes the place of the half
    // pair.
    EXPECT_STREQ(d.strings[2].text, "\xEF\xBF\xBD");  // as WideCharToMultiByte replaces it
}

// Block 825 holds 13184 to 13199: the ten messages, the six ids after them empty.
TEST_F(ResourceFileTest, StringBlockHoldsTheMessagesToTheLastStatus) {
    // An empty entry cannot be told from a missing string: the call returns 0 and sets the last
    // error, though the block itself exists.
    for (UINT id = 13184; id < 13200; ++id) {
        SCOPED_TRACE(id);
        char buffer[256];
        int length = LoadStringA(instance, id, buffer, sizeof buffer);
        if (id <= MSG_MALFORMED_RESULT) {
            EXPECT_GT(length, 0);
        } else {
            EXPECT_EQ(length, 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
        }
    }
    char buffer[256];
    ASSERT_GT(LoadStringA(instance, MSG_MALFORMED_RESULT, buffer, sizeof buffer), 0);
    // The last message is found only by stepping over the counts of all those before it, so its
    // wording shows that the walk stayed in step.
    EXPECT_NE(std::string(buffer).find("formula"), std::string::npos) << buffer;
}

// Both template forms with what the script does not use: a menu, a window class, classes
// by atom and by name, a picture by id, creation data, help ids, a bold italic font; and
// resources named by string.
TEST(ResourceFileForms, BothTemplateFormsDecodeEveryField) {
    Writer plain;  // DLGTEMPLATE
    // The plain form has style, extended style, the number of controls, then x, y, width and
    // height. DS_SETFONT decides whether the point size and face follow the caption.
    plain.U32(WS_POPUP | DS_SETFONT).U32(WS_EX_TOPMOST).U16(2).U16(1).U16(2).U16(30).U16(40);
    plain.Text(u"MAINMENU").Number(0x8002).Text(u"Caption").U16(9).Text(u"Face");
    // Each control starts on a DWORD, hence Align4 before it. The last word is the id, and 0xFFFF
    // must be read as -1, not 65535.
    plain.Align4().U32(WS_CHILD | BS_PUSHBUTTON).U32(0).U16(3).U16(4).U16(5).U16(6).U16(0xFFFF);
    plain.Number(0x0080).Text(u"Push").U16(0);
    plain.Align4().U32(WS_CHILD | SS_BITMAP).U32(WS_EX_STATICEDGE).U16(7).U16(8).U16(9).U16(10).U16(77);
    // A number in place of the text is a resource id, so text stays null and textResource is 105.
    // The 3 counts the creation data's bytes after it: the word 0xAABB gives BB AA, and CC is
    // pushed directly because the writer has no call for a single byte.
    plain.Text(u"MyClass").Number(105).U16(3).U16(0xAABB).bytes.push_back(0xCC);

    Writer extended;  // DLGTEMPLATEEX
    // The words 1 and 0xFFFF open the extended form and tell it from the plain one. A help id
    // follows, and the extended style comes before the style, the reverse of the plain order.
    extended.U16(1).U16(0xFFFF).U32(4242).U32(0).U32(WS_POPUP | DS_SETFONT).U16(1).U16(0).U16(0).U16(50).U16(60);
    // The word 0x0201 holds two byte fields: italic 1 in the low byte and character set 2 in the
    // high one. An empty string stands for the default window class, so windowClass would not be
    // set by it.
    extended.Number(12).Text(u"").Text(u"").U16(10).U16(700).U16(0x0201).Text(u"Bold");
    extended.Align4().U32(99).U32(WS_EX_CLIENTEDGE).U32(WS_CHILD | ES_MULTILINE).U16(1).U16(2).U16(3).U16(4);
    // The id has 32 bits in this form; 70000 would not fit in 16 and would be cut to 4464.
    extended.U32(70000).Number(0x0081).Text(u"").U16(0);

    // Types and names may be numbers or strings in the same file. The last record's type is none
    // the reader decodes, and its 3 bytes need one byte of padding.
    Bytes res = ResFile({{ResourceId::Number(5), ResourceId::Number(300), 0x0409, plain.bytes},
                         {ResourceId::Number(5), ResourceId::Number(301), 0x0409, extended.bytes},
                         {ResourceId{false, 0, u"CUSTOM"}, ResourceId{false, 0, u"DATA"}, 0x0407, {1, 2, 3}}});
    std::string error;
    auto file = ResourceFile::Read(res.data(), res.size(), error);
    ASSERT_NE(file, nullptr) << error;
    const Win32EmuResourceDirectory& d = file->Directory();
    ASSERT_EQ(d.dialogCount, 2);

    const Win32EmuDialogTemplate& p = d.dialogs[0];
    EXPECT_EQ(p.id, 300);
    EXPECT_EQ(p.extended, 0);
    EXPECT_EQ(p.style, static_cast<uint32_t>(WS_POPUP | DS_SETFONT));
    EXPECT_EQ(p.exStyle, static_cast<uint32_t>(WS_EX_TOPMOST));
    EXPECT_EQ(std::vector<int>({p.x, p.y, p.cx, p.cy}), std::vector<int>({1, 2, 30, 40}));
    EXPECT_STREQ(p.menu, "MAINMENU");
    EXPECT_EQ(p.windowClassAtom, 0x8002);
    EXPECT_EQ(p.windowClass, nullptr);
    EXPECT_STREQ(p.caption, "Caption");
    EXPECT_EQ(p.fontPoints, 9);
    EXPECT_STREQ(p.fontFace, "Face");
    ASSERT_EQ(p.controlCount, 2);
    EXPECT_STREQ(p.controls[0].className, "Button");
    EXPECT_EQ(p.controls[0].classAtom, 0x0080);
    EXPECT_EQ(p.controls[0].id, -1);
    EXPECT_STREQ(p.controls[0].text, "Push");
    EXPECT_EQ(p.controls[0].creationData, nullptr);
    EXPECT_STREQ(p.controls[1].className, "MyClass");
    EXPECT_EQ(p.controls[1].classAtom, 0);
    EXPECT_EQ(p.controls[1].id, 77);
    EXPECT_EQ(p.controls[1].text, nullptr);
    EXPECT_EQ(p.controls[1].textResource, 105);
    EXPECT_EQ(p.controls[1].exStyle, static_cast<uint32_t>(WS_EX_STATICEDGE));
    ASSERT_EQ(p.controls[1].creationDataSize, 3);
    EXPECT_EQ(Bytes(p.controls[1].creationData, p.controls[1].creationData + 3), Bytes({0xBB, 0xAA, 0xCC}));

    const Win32EmuDialogTemplate& e = d.dialogs[1];
    EXPECT_EQ(e.id, 301);
    EXPECT_EQ(e.extended, 1);
    EXPECT_EQ(e.helpId, 4242u);
    EXPECT_EQ(e.menuId, 12);
    EXPECT_EQ(e.menu, nullptr);
    EXPECT_STREQ(e.caption, "");
    EXPECT_EQ(e.fontPoints, 10);
    EXPECT_EQ(e.fontWeight, 700);
    EXPECT_EQ(e.fontItalic, 1);
    EXPECT_EQ(e.fontCharset, 2);
    EXPECT_STREQ(e.fontFace, "Bold");
    ASSERT_EQ(e.controlCount, 1);
    EXPECT_EQ(e.controls[0].helpId, 99u);
    EXPECT_EQ(e.controls[0].id, 70000);
    EXPECT_STREQ(e.controls[0].className, "Edit");
    EXPECT_EQ(e.controls[0].style, static_cast<uint32_t>(WS_CHILD | ES_MULTILINE));
    EXPECT_EQ(e.controls[0].exStyle, static_cast<uint32_t>(WS_EX_CLIENTEDGE));
    EXPECT_STREQ(e.controls[0].text, "");

    // A record of an unknown type gets no entry in the directory's decoded lists, but Find still
    // gives its raw bytes.
    const ResourceRecord* custom = file->Find(ResourceId{false, 0, u"CUSTOM"}, ResourceId{false, 0, u"DATA"});
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->language, 0x0407);
    EXPECT_EQ(Bytes(custom->data, custom->data + custom->size), Bytes({1, 2, 3}));
    EXPECT_EQ(custom->name.Describe(), "\"DATA\"");
}

// FindResource's choice among languages: neutral first, then US English, then the first.
TEST(ResourceFileForms, FindPrefersNeutralThenUsEnglish) {
    // Makes a block with a one-letter string in its first entry and fifteen empty ones. The letter
    // tells which language's block was chosen.
    auto block = [](char16_t letter) {
        Writer w;
        w.U16(1).U16(letter);
        for (int i = 1; i < 16; ++i) {
            w.U16(0);
        }
        return w.bytes;
    };
    struct Case {
        std::vector<uint16_t> languages;
        const char* text;  // of string 0x10 (block 2)
    } cases[] = {{{0x0407, 0x0409, 0x0000}, "C"}, {{0x0407, 0x0409}, "B"}, {{0x040C, 0x0407}, "A"}};
    for (const Case& c : cases) {
        std::vector<Record> records;
        char16_t letter = u'A';
        for (uint16_t language : c.languages) {
            // Letters follow file order. With 0x0407, 0x0409 and 0x0000 the neutral block is third
            // and gives "C"; without it US English is second and gives "B"; with neither, the
            // first block gives "A".
            records.push_back({ResourceId::Number(6), ResourceId::Number(2), language, block(letter++)});
        }
        Bytes res = ResFile(records);
        std::string error;
        auto file = ResourceFile::Read(res.data(), res.size(), error);
        ASSERT_NE(file, nullptr) << error;
        // Blocks of the same type and name in other languages are not added up: one is chosen, and
        // only its string is listed. Block 2 starts at id (2 - 1) * 16 = 16.
        ASSERT_EQ(file->Directory().stringCount, 1);
        EXPECT_EQ(file->Directory().strings[0].id, 16);
        EXPECT_STREQ(file->Directory().strings[0].text, c.text);
    }
}

// A file cut short anywhere inside a record is refused, at or before the cut; cut exactly
// between records it is a shorter file and holds exactly the records before the cut.
TEST_F(ResourceFileTest, AFileCutShortIsRefusedOrHoldsTheRecordsBeforeTheCut) {
    // Offset 0 is the leading empty record, which Records() leaves out. With the file's size added
    // at the end, starts[i + 1] is where record i ends, padding included.
    std::vector<std::size_t> starts = {0};
    for (const ResourceRecord& r : file->Records()) {
        starts.push_back(r.offset);
    }
    starts.push_back(bytes.size());
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        std::size_t start = starts[i];
        std::size_t headerSize = Get32(bytes, start + 4);
        // The end of the data itself, before padding. The two sizes are read at the record's
        // start: DataSize first, HeaderSize 4 bytes on.
        std::size_t end = start + headerSize + Get32(bytes, start);
        // Every field boundary of the header, the middle of the data, its last byte.
        std::vector<std::size_t> cuts = {start + 2,  start + 4,  start + 6,  start + 8,  start + 12,
                                         start + 16, start + 20, start + 22, start + 24, start + 28};
        // A record without data, such as the leading one, ends with its header. A cut there would
        // be a valid shorter file, so these cuts are made only where data follows.
        if (end > start + headerSize) {
            cuts.push_back(start + headerSize);
            cuts.push_back(start + headerSize + (end - start - headerSize) / 2);
            cuts.push_back(end - 1);
        }
        for (std::size_t cut : cuts) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " in the record at " + std::to_string(start));
            std::string error;
            EXPECT_EQ(ResourceFile::Read(bytes.data(), cut, error), nullptr);
            EXPECT_GE(OffsetOf(error), static_cast<long long>(start)) << error;
            // The offset may be that of the size field which promises too much, so it can lie
            // before the cut, but it must stay within the damaged record.
            EXPECT_LE(OffsetOf(error), static_cast<long long>(cut)) << error;
            EXPECT_NE(error.find("runs past the end"), std::string::npos) << error;
        }
        // The record's end, with or without its padding.
        for (std::size_t cut : {end, starts[i + 1]}) {
            SCOPED_TRACE("cut after the record at " + std::to_string(start));
            std::string error;
            auto shorter = ResourceFile::Read(bytes.data(), cut, error);
            ASSERT_NE(shorter, nullptr) << error;
            // Entry i of starts is record i - 1 of Records(), because of the leading one. A file
            // cut after entry i therefore lists i records: 0 after the empty record, 1 after the
            // next.
            EXPECT_EQ(shorter->Records().size(), i);
        }
    }
}

// Damage inside headers and inside the resources' data, each refused with what is wrong.
TEST_F(ResourceFileTest, DamagedFilesAreRefusedWithWhatIsWrongAndWhere) {
    const ResourceRecord& options = RecordOf(win32emu::kResourceDialog, IDD_EXPORT_OPTIONS);
    const ResourceRecord& about = RecordOf(win32emu::kResourceDialog, IDD_ABOUT);
    const ResourceRecord& strings = RecordOf(win32emu::kResourceString, 825);
    const ResourceRecord& version = RecordOf(win32emu::kResourceVersion, VS_VERSION_INFO);
    const ResourceRecord& banner = RecordOf(win32emu::kResourceBitmap, IDB_BANNER_MARK);
    // Shortens one resource and rebuilds the file around it, so the record sizes agree and only
    // the decoding of that resource can fail. Offsets may move in the rebuilt file, so the cases
    // made this way check the phrase alone.
    auto data = [this](uint16_t type, uint16_t name, std::size_t keep) {
        const ResourceRecord& r = RecordOf(type, name);
        return WithData(*file, IndexOf(type, name), Bytes(r.data, r.data + std::min<std::size_t>(keep, r.size)));
    };
    // Patches a copy of the whole file in place. Nothing moves, so offsets taken from the
    // undamaged records also hold in the copy.
    auto patched = [this](const std::function<void(Bytes&)>& patch) {
        Bytes copy = bytes;
        patch(copy);
        return copy;
    };
    // The patches aim at fixed places. The control count is at byte 8 of a plain template, after
    // two DWORDs, and at byte 16 of an extended one, after two words and three DWORDs. Keeping 26
    // bytes of the help dialog leaves 18 of fixed fields, 4 for an empty menu and class, and two
    // characters of caption.
    struct Case {
        const char* name;
        Bytes file;
        std::string phrase;
        long long offset;  // -1: not checked
    } cases[] = {
        {"an empty file", {}, "the resource file is empty", 0},
        {"no leading empty record", Bytes(bytes.begin() + 32, bytes.end()), "not a 32-bit resource file", 0},
        {"HeaderSize below the fixed fields", patched([&](Bytes& b) { Put32(b, options.offset + 4, 24); }),
         "HeaderSize 24 is not a whole number of DWORDs of at least 32", static_cast<long long>(options.offset + 4)},
        {"HeaderSize not in DWORDs", patched([&](Bytes& b) { Put32(b, options.offset + 4, 34); }),
         "HeaderSize 34 is not a whole number", -1},
        {"HeaderSize beyond the header's fields", patched([&](Bytes& b) { Put32(b, options.offset + 4, 36); }),
         "HeaderSize 36 leaves 4 bytes after the header's fields", -1},
        {"HeaderSize past the end of the file", patched([&](Bytes& b) { Put32(b, options.offset + 4, 0xFFFFFFF0u); }),
         "HeaderSize 4294967280 runs past the end of the file", static_cast<long long>(options.offset + 4)},
        {"DataSize past the end of the file", patched([&](Bytes& b) { Put32(b, version.offset, version.size + 4); }),
         "DataSize " + std::to_string(version.size + 4) + " runs past the end of the file",
         static_cast<long long>(version.offset)},
        {"DataSize that wraps", patched([&](Bytes& b) { Put32(b, banner.offset, 0xFFFFFFFFu); }),
         "DataSize 4294967295 runs past the end of the file", static_cast<long long>(banner.offset)},
        {"an unterminated name",
         [] {
             Bytes b = ResFile({});
             Writer w;
             // This record starts at byte 32, after the empty one. Its two sizes take 8 bytes and
             // its type 4, so the name starts at 44, the offset expected. The 14 letters take 28
             // bytes, and 8 + 4 + 28 is the stated 40.
             w.U32(0).U32(40).Number(5);
             for (int i = 0; i < 14; ++i) {
                 w.U16(u'A');  // fills the header: no NUL before its end
             }
             b.insert(b.end(), w.bytes.begin(), w.bytes.end());
             return b;
         }(),
         "the record's name has no terminating NUL before the end of its 32 bytes", 44},
        {"a resource twice", patched([&](Bytes& b) { b.insert(b.end(), b.begin() + version.offset, b.end()); }),
         "is already in the file at byte " + std::to_string(version.offset), -1},
        {"a dialog with a control more than its data", patched([&](Bytes& b) { Put16(b, options.dataOffset + 8, 7); }),
         "dialog 1001, control 7 of 7: ", static_cast<long long>(options.dataOffset + options.size)},
        {"an extended dialog with a control more than its data",
         patched([&](Bytes& b) { Put16(b, about.dataOffset + 16, 8); }), "dialog 100, control 8 of 8: ", -1},
        {"a dialog cut inside its caption", data(win32emu::kResourceDialog, IDD_HELP, 26),
         "dialog 201: the caption has no terminating NUL", -1},
        {"a control's class atom Windows does not have", patched([&](Bytes& b) {
             // The group box's class "BUTTON" becomes atom 0x0090.
             std::size_t at = options.dataOffset;
             // Looks for "BU" in UTF-16 from the start of the template. The loop has no other end,
             // so it relies on a class name stored as text being there.
             while (!(b[at] == 'B' && b[at + 1] == 0 && b[at + 2] == 'U')) {
                 ++at;
             }
             // The marker and the number replace the first two letters. The rest of the name stays
             // behind, but the atom is refused first. 0x0090 is the 144 in the message.
             Put16(b, at, 0xFFFF);
             Put16(b, at + 2, 0x0090);
         }),
         "class atom 144 is none of the predefined control classes", -1},
        {"a string longer than its block", patched([&](Bytes& b) {
             std::size_t at = strings.dataOffset;
             for (int i = 0; i < 9; ++i) {  // to the count of 13193
                 // Steps over one string: 2 bytes of count and 2 for each unit. Nine steps from
                 // 13184 lead to 13193.
                 at += 2 + 2u * (b[at] | (b[at + 1] << 8));
             }
             // 2000 units are 4000 bytes, the figure in the message.
             Put16(b, at, 2000);
         }),
         "string block 825, string 13193: the string's characters (4000 bytes) runs past the end", -1},
        {"a string block cut short", data(win32emu::kResourceString, 825, 30),
         "string block 825, string 13184: the string's characters", -1},
        {"a version block longer than its data", patched([&](Bytes& b) { Put16(b, version.dataOffset, 0xFFF0); }),
         "version 1: a version block's length 65520 does not fit", static_cast<long long>(version.dataOffset)},
        {"a version without its fixed information",
         patched([&](Bytes& b) { Put32(b, version.dataOffset + 40, 0x12345678); }),
         "the fixed file information is not 52 bytes opening with 0xFEEF04BD", -1},
        {"a bitmap cut short", data(win32emu::kResourceBitmap, IDB_BANNER_MARK, 1000),
         "bitmap 104: the bitmap needs 23752 bytes for its 152 x 52 pixels, but has 1000", -1},
        {"a bitmap with a header size of no bitmap", patched([&](Bytes& b) { Put32(b, banner.dataOffset, 7); }),
         "bitmap 104: the bitmap's header size 7", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(ResourceFile::Read(c.file.data(), c.file.size(), error), nullptr);
        // Searching backwards from position 0 can match only at position 0, so this tests that the
        // message opens with these words.
        EXPECT_EQ(error.rfind("at byte ", 0), 0u) << error;
        EXPECT_NE(error.find(c.phrase), std::string::npos) << error;
        if (c.offset >= 0) {
            EXPECT_EQ(OffsetOf(error), c.offset) << error;
        }
    }
}

// A module whose resource file is malformed has none: its dialogs and strings fail with
// the reason, which names the module, the offset and what is wrong.
TEST_F(ResourceFileTest, AModuleWithAMalformedFileHasNoResourcesAndSaysWhy) {
    // RTLD_LOCAL keeps this module's symbols out of the global scope; the resource symbols are
    // found through the handle.
    void* cut = dlopen(TABULOR_CUT_RESOURCES_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(cut, nullptr) << dlerror();
    auto cutModule = static_cast<HINSTANCE>(cut);
    std::string why = win32emu::ModuleResourceError(cutModule);
    EXPECT_NE(why.find(std::string("the resource file of ") + TABULOR_CUT_RESOURCES_PATH + " is refused, at byte "),
              std::string::npos)
        << why;
    EXPECT_NE(why.find("runs past the end of the file"), std::string::npos) << why;
    EXPECT_EQ(win32emu::ModuleResources(cutModule), nullptr);
    EXPECT_EQ(win32emu::ModuleResourceFile(cutModule), nullptr);

    // Starts out non-empty, so the check below shows that the failed call wrote an empty string.
    char buffer[64] = "x";
    EXPECT_EQ(LoadStringA(cutModule, MSG_OPEN_NOTE, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // A different error from that of an id with no string, ERROR_RESOURCE_NAME_NOT_FOUND: here the
    // module has no resources to search.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));

    auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
    EXPECT_EQ(DialogBoxParamA(cutModule, MAKEINTRESOURCEA(IDD_ABOUT), host, proc, 0), -1);
    // Fatal, because back() needs at least one entry.
    ASSERT_FALSE(win32emu::Log().empty());
    EXPECT_EQ(win32emu::Log().back().kind, EventKind::DialogFailed);
    // The log carries the very text ModuleResourceError gave, so a failed dialog can be traced to
    // the damaged byte from the log alone.
    EXPECT_EQ(win32emu::Log().back().text, why);
    dlclose(cut);
}

}  // namespace
