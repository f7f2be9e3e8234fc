// State shared by the parts of the headless layer: the windows that exist, the focus, and
// the last error.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win32emu/resource_directory.h"

// A window: a dialog, one of its controls, or the host's window.
struct HWND__ {
    enum class Role { Host, Dialog, Control };
    Role role = Role::Control;
    std::string className;
    std::string text;
    int id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    HWND parent = nullptr;  // a control's dialog
    HWND owner = nullptr;   // a dialog's top-level owner
    std::vector<HWND> children;
    UINT checkState = BST_UNCHECKED;
    // Dialogs only.
    const Win32EmuDialogTemplate* dialogTemplate = nullptr;
    DLGPROC procedure = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

namespace win32emu::detail {

void SetError(DWORD error);

// Null when the handle names no living window (the error is set).
HWND LiveWindow(HWND window);

// Creates a window and keeps it alive until DestroyWindowTree.
HWND NewWindow(HWND__::Role role);
// Destroys a window and its children; the focus leaves them.
void DestroyWindowTree(HWND window);
void DestroyAllWindows();

HWND Focus();
void SetFocusTo(HWND window);

// The top-level window a window belongs to (itself when it is one).
HWND TopLevel(HWND window);

// Control kinds as Windows tells them apart.
bool IsButton(HWND window);
UINT ButtonKind(HWND window);  // BS_* of a button
bool IsPushButton(HWND window);
bool IsRadioButton(HWND window);
bool IsCheckable(HWND window);  // radio buttons and check boxes
bool IsVisible(HWND window);    // itself and its dialog

// The controls of a radio button's group: from the nearest control at or before it with
// WS_GROUP to the one before the next WS_GROUP.
std::vector<HWND> GroupOf(HWND control);

}  // namespace win32emu::detail
