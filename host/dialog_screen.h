// A dialog drawn as text, from the template the filter's resources hold: the caption, the
// texts, the buttons and the radio buttons at their places (a dialog unit is a quarter of a
// character across and an eighth of a line down), pictures as framed placeholders.
#pragma once

#include <string>
#include <vector>

#include "win32emu/resource_directory.h"

namespace host {

struct ControlView {
    const Win32EmuControlTemplate* control = nullptr;
    std::string text;  // the control's current text
    bool visible = true;
    bool checked = false;
    bool focused = false;
};

struct DialogView {
    const Win32EmuDialogTemplate* dialog = nullptr;
    std::vector<ControlView> controls;
};

// What a control is, as a person at the dialog sees it.
enum class ControlKind { PushButton, DefaultPushButton, RadioButton, CheckBox, GroupBox, Text, Picture, Other };
ControlKind KindOf(const Win32EmuControlTemplate& control);

// The control's text without its '&' markers ("&Cancel" -> "Cancel"), and its key ('c').
std::string ShownText(const std::string& text);
char AcceleratorOf(const std::string& text);

// The dialog as lines of text; with highlight, the focused control in reverse video.
std::string DrawDialog(const DialogView& view, bool highlight);

// The columns DrawDialog needs.
int DialogWidth(const DialogView& view);

// The dialog for a terminal too narrow to draw it: the caption, then one line per visible
// control in template order, the focused one marked with ">".
std::string ListDialog(const DialogView& view);

}  // namespace host
