// The windows of the headless layer and the Win32 calls that read and change them: focus,
// dialog items, button states, texts. Handles of destroyed windows are refused, as Windows
// refuses them, instead of being followed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "emu_state.h"

namespace win32emu::detail {
namespace {

// Keeps every window in one map that owns it and is keyed by its address, so the address serves as
// the handle and presence in the map is what makes a window live. The exported calls that take a
// handle check it through LiveWindow, directly or by way of Item, before they read the window. The
// helpers for buttons, visibility and groups read fields unchecked and rely on their callers for
// that. Removing a window also clears the focus if it had it, so the focus does not outlast its
// window.
struct Desktop {
    std::unordered_map<HWND, std::unique_ptr<HWND__>> windows;
    HWND focus = nullptr;
};

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

// Ignores case, so "BUTTON" matches "Button". The length test comes first because std::equal takes
// the range of b to be as long as a.
bool SameClass(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// Looks the handle up by value and never dereferences it, which is what lets a stale one be
// refused.
HWND LiveWindow(HWND window) {
    if (window == nullptr || TheDesktop().windows.count(window) == 0) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return window;
}

HWND NewWindow(HWND__::Role role) {
    auto window = std::make_unique<HWND__>();
    window->role = role;
    // Taken before the move, which leaves the unique_ptr null.
    HWND handle = window.get();
    TheDesktop().windows.emplace(handle, std::move(window));
    return handle;
}

void DestroyWindowTree(HWND window) {
    Desktop& desktop = TheDesktop();
    auto it = desktop.windows.find(window);
    if (it == desktop.windows.end()) {
        return;
    }
    // The recursion erases only map entries, not items of this list, and erasing other entries
    // leaves the iterator found above valid.
    for (HWND child : window->children) {
        DestroyWindowTree(child);
    }
    if (desktop.focus == window) {
        desktop.focus = nullptr;
    }
    desktop.windows.erase(it);
}

// Children are entries of the map themselves, so no walk down the trees is needed.
void DestroyAllWindows() {
    TheDesktop().windows.clear();
    TheDesktop().focus = nullptr;
}

HWND Focus() {
    return TheDesktop().focus;
}

// Stores the handle unchecked; SetFocus checks it first.
void SetFocusTo(HWND window) {
    TheDesktop().focus = window;
}

// Climbs through nested controls to the first window that is not one; null gives null.
HWND TopLevel(HWND window) {
    while (window != nullptr && window->role == HWND__::Role::Control) {
        window = window->parent;
    }
    return window;
}

bool IsButton(HWND window) {
    return window != nullptr && window->role == HWND__::Role::Control && SameClass(window->className, "Button");
}

// The kind is a number in the low bits, not a set of flags, so it is compared whole:
// BS_AUTORADIOBUTTON is 9, which shares a bit with BS_DEFPUSHBUTTON, 1.
UINT ButtonKind(HWND window) {
    return window->style & BS_TYPEMASK;
}

bool IsPushButton(HWND window) {
    return IsButton(window) && (ButtonKind(window) == BS_PUSHBUTTON || ButtonKind(window) == BS_DEFPUSHBUTTON);
}

bool IsRadioButton(HWND window) {
    return IsButton(window) && (ButtonKind(window) == BS_RADIOBUTTON || ButtonKind(window) == BS_AUTORADIOBUTTON);
}

bool IsCheckable(HWND window) {
    if (!IsButton(window)) {
        return false;
    }
    switch (ButtonKind(window)) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_AUTORADIOBUTTON: return true;
        default: return false;
    }
}

// A control shows only if all its parents do too. The climb stops at the first window that is not
// a control, so a hidden owner does not count.
bool IsVisible(HWND window) {
    for (; window != nullptr; window = window->role == HWND__::Role::Control ? window->parent : nullptr) {
        if ((window->style & WS_VISIBLE) == 0) {
            return false;
        }
    }
    return true;
}

// The control must have a parent and be among its children. With children A, B, C, D where A and D
// have WS_GROUP, the group of C is A, B, C.
std::vector<HWND> GroupOf(HWND control) {
    const std::vector<HWND>& siblings = control->parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), control);
    auto start = at;
    while (start != siblings.begin() && ((*start)->style & WS_GROUP) == 0) {
        --start;
    }
    // Starts after the control, so its own WS_GROUP opens the group instead of ending it.
    auto end = at + 1;
    while (end != siblings.end() && ((*end)->style & WS_GROUP) == 0) {
        ++end;
    }
    return std::vector<HWND>(start, end);
}

}  // namespace win32emu::detail

using namespace win32emu::detail;

namespace {

// Searches direct children only and returns the first match, which matters for ids that several
// controls share, such as -1.
HWND Item(HWND dialog, int id) {
    if (LiveWindow(dialog) == nullptr) {
        return nullptr;
    }
    for (HWND child : dialog->children) {
        if (child->id == id) {
            return child;
        }
    }
    SetError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

}  // namespace

extern "C" {

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    return Item(dialog, id);
}

int WINAPI GetDlgCtrlID(HWND control) {
    if (LiveWindow(control) == nullptr) {
        return 0;
    }
    return control->role == HWND__::Role::Control ? control->id : 0;
}

HWND WINAPI SetFocus(HWND window) {
    HWND previous = Focus();
    // Null is allowed and clears the focus; a refused handle leaves the focus as it was.
    if (window != nullptr && LiveWindow(window) == nullptr) {
        return nullptr;
    }
    SetFocusTo(window);
    return previous;
}

HWND WINAPI GetFocus(void) {
    return Focus();
}

HWND WINAPI GetParent(HWND window) {
    if (LiveWindow(window) == nullptr) {
        return nullptr;
    }
    // For a window that is not a control this is its owner, which may be null.
    return window->role == HWND__::Role::Control ? window->parent : window->owner;
}

BOOL WINAPI IsWindow(HWND window) {
    // Null is tested first so that it answers FALSE without setting the last error; a stale handle
    // does set it.
    return window != nullptr && LiveWindow(window) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND window) {
    return LiveWindow(window) != nullptr && IsVisible(window);
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = Item(dialog, id);
    if (button == nullptr) {
        return FALSE;
    }
    // A control that cannot be checked is left alone, yet the call still succeeds.
    if (IsCheckable(button)) {
        button->checkState = check;
    }
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND button = Item(dialog, id);
    return button != nullptr && IsCheckable(button) ? button->checkState : BST_UNCHECKED;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (LiveWindow(dialog) == nullptr) {
        return FALSE;
    }
    for (HWND child : dialog->children) {
        // Both ends count: with 1019, 1020 and 1020, the first is cleared and the second checked.
        // A checkId outside the range clears them all.
        if (child->id >= firstId && child->id <= lastId && IsCheckable(child)) {
            child->checkState = child->id == checkId ? BST_CHECKED : BST_UNCHECKED;
        }
    }
    return TRUE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0) {
        return 0;
    }
    // Emptied before the handle is checked, so a refused window still leaves a terminated text.
    buffer[0] = '\0';
    if (LiveWindow(window) == nullptr) {
        return 0;
    }
    // One byte is kept for the NUL: a size of 5 cuts "Selected" to "Sele" and returns 4.
    size_t length = std::min(window->text.size(), static_cast<size_t>(bufferMax - 1));
    std::memcpy(buffer, window->text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = Item(dialog, id);
    if (control == nullptr) {
        return FALSE;
    }
    // Null becomes an empty text, since a std::string must not be assigned a null pointer.
    control->text = text == nullptr ? "" : text;
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (LiveWindow(window) == nullptr) {
        return 0;
    }
    if (window->role == HWND__::Role::Dialog) {
        // A dialog answers through its procedure alone; the messages handled below are for
        // buttons.
        return window->procedure == nullptr ? 0 : window->procedure(window, message, first, second);
    }
    if (IsButton(window)) {
        if (message == BM_GETCHECK) {
            return IsCheckable(window) ? window->checkState : BST_UNCHECKED;
        }
        if (message == BM_SETCHECK) {
            if (IsCheckable(window)) {
                window->checkState = static_cast<UINT>(first);
            }
            return 0;
        }
    }
    return 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM first, LPARAM second) {
    HWND control = Item(dialog, id);
    // A missing control gives 0, the same answer as an unchecked button.
    return control == nullptr ? 0 : SendMessageA(control, message, first, second);
}

}  // extern "C"
