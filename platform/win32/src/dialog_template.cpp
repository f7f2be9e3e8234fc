// Dialog templates, in both forms Windows reads: DLGTEMPLATE, and DLGTEMPLATEEX (which opens
// with version 1 and the signature 0xFFFF). Each control starts on a DWORD boundary.
#include <windows.h>

#include "byte_reader.h"
#include "resource_decoders.h"

namespace win32emu::detail {
namespace {

// The predefined control classes a template names by atom.
const char* ClassOfAtom(uint16_t atom) {
    switch (atom) {
        case 0x0080: return "Button";
        case 0x0081: return "Edit";
        case 0x0082: return "Static";
        case 0x0083: return "ListBox";
        case 0x0084: return "ScrollBar";
        case 0x0085: return "ComboBox";
        default: return nullptr;
    }
}

Win32EmuControlTemplate ReadControl(ByteReader& in, bool extended, DecodedStore& store) {
    // The reads follow the stored layout and each one moves the reader on, so their order is the
    // format itself and cannot be rearranged. The two forms store the style and the extended style
    // in opposite order.
    Win32EmuControlTemplate control{};
    in.AlignTo4("the padding before the control");
    if (extended) {
        control.helpId = in.U32("the control's help id");
        control.exStyle = in.U32("the control's extended style");
        control.style = in.U32("the control's style");
    } else {
        control.style = in.U32("the control's style");
        control.exStyle = in.U32("the control's extended style");
    }
    control.x = in.I16("the control's x");
    control.y = in.I16("the control's y");
    control.cx = in.I16("the control's width");
    control.cy = in.I16("the control's height");
    // A 16-bit id is signed as the script writes it: -1 for the controls without one.
    control.id = extended ? static_cast<int32_t>(in.U32("the control's id")) : in.I16("the control's id");

    // Remembered before the class is read, so that an error points at the class field and not at
    // the bytes after it.
    std::size_t classAt = in.FileOffset();
    ResourceId windowClass = in.NameOrNumber("the control's class");
    if (windowClass.numbered) {
        control.classAtom = windowClass.number;
        const char* name = ClassOfAtom(windowClass.number);
        if (name == nullptr) {
            in.FailAt(classAt, "class atom " + std::to_string(windowClass.number) +
                                   " is none of the predefined control classes (0x0080 to 0x0085)");
        }
        control.className = name;
    } else {
        if (windowClass.name.empty()) {
            in.FailAt(classAt, "the control has an empty class name");
        }
        control.className = store.Keep(Utf8Of(windowClass.name));
    }

    ResourceId text = in.NameOrNumber("the control's text");
    // A numbered text leaves the text pointer null, and MakeDialog shows such a control with an
    // empty text.
    if (text.numbered) {
        control.textResource = text.number;
    } else {
        control.text = store.Keep(Utf8Of(text.name));
    }

    control.creationDataSize = in.U16("the control's creation data size");
    // Without creation data the pointer stays null from the value initialization above.
    if (control.creationDataSize != 0) {
        control.creationData = in.Take(control.creationDataSize, "the control's creation data");
    }
    return control;
}

}  // namespace

Win32EmuDialogTemplate DecodeDialog(const ResourceRecord& record, DecodedStore& store) {
    ByteReader in(record.data, record.size, record.dataOffset, Describe("dialog", record));
    Win32EmuDialogTemplate dialog{};
    // A template named by a string gets id 0, as FindDialog searches by number only.
    dialog.id = record.name.numbered ? record.name.number : 0;

    // The size test comes first so that the four bytes can be read. They are the little-endian
    // words 1 and 0xFFFF; in the older form the same bytes would be a style of 0xFFFF0001.
    if (record.size >= 4 && record.data[0] == 1 && record.data[1] == 0 && record.data[2] == 0xFF &&
        record.data[3] == 0xFF) {
        dialog.extended = 1;
        in.Take(4, "the extended template's version and signature");
        dialog.helpId = in.U32("the help id");
        dialog.exStyle = in.U32("the extended style");
        dialog.style = in.U32("the style");
    } else {
        dialog.style = in.U32("the style");
        dialog.exStyle = in.U32("the extended style");
    }
    uint16_t controlCount = in.U16("the control count");
    dialog.x = in.I16("x");
    dialog.y = in.I16("y");
    dialog.cx = in.I16("the width");
    dialog.cy = in.I16("the height");

    ResourceId menu = in.NameOrNumber("the menu");
    // A name that is neither numbered nor filled means no menu, and both menu fields keep their
    // zero values. The window class below works the same way.
    if (menu.numbered) {
        dialog.menuId = menu.number;
    } else if (!menu.name.empty()) {
        dialog.menu = store.Keep(Utf8Of(menu.name));
    }
    ResourceId windowClass = in.NameOrNumber("the window class");
    if (windowClass.numbered) {
        dialog.windowClassAtom = windowClass.number;
    } else if (!windowClass.name.empty()) {
        dialog.windowClass = store.Keep(Utf8Of(windowClass.name));
    }
    dialog.caption = store.Keep(Utf8Of(in.Utf16z("the caption")));

    // The font fields exist only when the style has DS_SETFONT. Reading them without it would
    // consume bytes of the first control. The extended form adds four bytes, weight, italic flag
    // and character set, before the face name.
    if ((dialog.style & DS_SETFONT) != 0) {
        dialog.fontPoints = in.U16("the font's point size");
        if (dialog.extended != 0) {
            dialog.fontWeight = in.U16("the font's weight");
            dialog.fontItalic = in.U8("the font's italic flag");
            dialog.fontCharset = in.U8("the font's character set");
        }
        dialog.fontFace = store.Keep(Utf8Of(in.Utf16z("the font's face name")));
    }

    std::vector<Win32EmuControlTemplate> controls;  // grown as read: the count is not trusted
    // The starting context is kept so that each control's label is built from it afresh, instead
    // of growing with every control. The first of three reads ", control 1 of 3" after it.
    const std::string context = in.Context();
    for (uint16_t i = 0; i < controlCount; ++i) {
        in.SetContext(context + ", control " + std::to_string(i + 1) + " of " + std::to_string(controlCount));
        controls.push_back(ReadControl(in, dialog.extended != 0, store));
    }
    // The store takes over the array that the template points into, so it must outlive the
    // template. Moving a vector hands over its buffer, so the arrays of dialogs decoded earlier
    // stay where they are when the store grows.
    store.controls.push_back(std::move(controls));
    dialog.controlCount = controlCount;
    dialog.controls = store.controls.back().data();
    return dialog;
}

}  // namespace win32emu::detail
