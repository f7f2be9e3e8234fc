// The user at the filter's dialogs, through the headless dialog layer: a script from the
// command line, a person at the terminal, or Enter at each dialog. What the dialogs did is
// read back from the layer's log, since ExportView returns 0 for Cancel and success alike.
#include "user_answers.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "dialog_screen.h"
#include "exit_status.h"
#include "resource.h"
#include "terminal.h"
#include "win32emu/resources.h"
#include "win32emu/scripted_user.h"
#include "windows.h"

namespace host {
namespace {

// The layer ends the process with its own code for an abandoned dialog; it must be ours.
static_assert(win32emu::kAbandonedDialogExitCode == kExitDialogError, "one dialog-error status");

HINSTANCE g_module = nullptr;

std::vector<win32emu::DialogScript> ScriptFor(const Options& options, AnswerMode mode) {
    using win32emu::Click;
    using win32emu::PressEnter;
    if (mode == AnswerMode::PressEnter) {
        return {{IDD_ABOUT, {PressEnter()}}, {IDD_EXPORT_OPTIONS, {PressEnter()}}};
    }
    std::vector<win32emu::Step> options_steps;
    if (options.cancel) {
        options_steps = {Click(IDC_OPTIONS_CANCEL)};
    } else if (options.scope == ScopeAnswer::Selected) {
        options_steps = {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_OPTIONS_OK)};
    } else {
        options_steps = {Click(IDC_ALL_DOCUMENTS), Click(IDC_OPTIONS_OK)};
    }
    return {{IDD_ABOUT, {Click(IDC_ABOUT_OK)}}, {IDD_EXPORT_OPTIONS, options_steps}};
}

std::string WindowText(HWND window) {
    char text[512];
    int length = GetWindowTextA(window, text, sizeof text);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

// The open dialog as it stands: the template's controls with their state now.
DialogView ViewOf(const win32emu::OpenDialog& open) {
    DialogView view;
    view.dialog = open.dialog;
    HWND focus = GetFocus();
    for (uint16_t i = 0; i < open.dialog->controlCount; ++i) {
        const Win32EmuControlTemplate& control = open.dialog->controls[i];
        ControlView item;
        item.control = &control;
        item.text = control.text != nullptr ? control.text : "";
        item.visible = (control.style & WS_VISIBLE) != 0;
        if (control.id != IDC_STATIC) {
            if (HWND window = GetDlgItem(open.window, control.id)) {
                item.visible = IsWindowVisible(window) != 0;
                item.checked = IsDlgButtonChecked(open.window, control.id) == BST_CHECKED;
                item.focused = window == focus;
                item.text = WindowText(window);
            }
        }
        view.controls.push_back(item);
    }
    return view;
}

bool Clickable(const ControlView& item) {
    if (!item.visible || item.control == nullptr || item.control->id == IDC_STATIC) {
        return false;
    }
    switch (KindOf(*item.control)) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
        case ControlKind::RadioButton:
        case ControlKind::CheckBox: return true;
        default: return false;
    }
}

// The clickable controls in template order, the order Tab walks through them.
std::vector<const ControlView*> ChoicesOf(const DialogView& view) {
    std::vector<const ControlView*> choices;
    for (const ControlView& item : view.controls) {
        if (Clickable(item)) {
            choices.push_back(&item);
        }
    }
    return choices;
}

std::string KeysLine(const std::vector<const ControlView*>& choices) {
    std::string keys = "Keys:";
    for (std::size_t i = 0; i < choices.size() && i < 9; ++i) {
        keys += " " + std::to_string(i + 1) + " " + ShownText(choices[i]->text) + ",";
        char accelerator = AcceleratorOf(choices[i]->text);
        if (accelerator != '\0') {
            keys.back() = ' ';
            keys +=
                std::string("(or ") + static_cast<char>(std::toupper(static_cast<unsigned char>(accelerator))) + "),";
        }
    }
    return keys +
           " Tab and the arrows move, Space presses the focused control, Enter the focused or default "
           "button, Esc sends Escape, Ctrl-C cancels, Ctrl-D leaves.";
}

// The screen of one open dialog: drawn once, then drawn again in place after each key that
// changes it, so the terminal shows the dialog as it stands.
class DialogOnTerminal {
public:
    void Draw(const DialogView& view, const std::string& keys) {
        int columns = TerminalColumns();
        std::string text;
        int width = DialogWidth(view);
        if (columns > 0 && columns < width) {
            // Wrapped at spaces here, or the terminal would break it in the middle of a word.
            text = Wrap("(the terminal is " + std::to_string(columns) + " columns wide; this dialog needs " +
                            std::to_string(width) + ": it is shown as a list)",
                        columns) +
                   ListDialog(view);
        } else {
            text = DrawDialog(view, true);
        }
        text += Wrap(keys, columns > 0 ? columns : 100);
        std::string out = lines_ > 0 ? "\x1b[" + std::to_string(lines_) + "A\r\x1b[J" : "\r\n";
        lines_ = 0;
        for (char c : text) {
            if (c == '\n') {
                ++lines_;
                out += "\r\n";  // the terminal may be in raw mode at any moment
            } else {
                out += c;
            }
        }
        DrawOnTerminal(out);
    }

private:
    static std::string Wrap(const std::string& text, int width) {
        std::string out;
        std::string line;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return out + line + "\n";
    }

    int lines_ = 0;
};

// Ends the host with one line saying where and why, e.g. 'interrupted (Ctrl-C) at dialog
// "About Tabulor": nothing was exported'.
[[noreturn]] void EndAtDialog(const win32emu::OpenDialog& open, const char* why, int status) {
    std::fprintf(stderr, "tabulor-host: %s at dialog \"%s\": nothing was exported\n", why,
                 open.dialog->caption != nullptr ? open.dialog->caption : "");
    std::fflush(stderr);
    std::_Exit(status);
}

// Draws the dialog, lists the keys, and turns keys into the user's step. Tab and the arrows
// move the focus (an arrow onto a radio button chooses it, as in a group of radio buttons
// on Windows).
std::optional<win32emu::Step> AskTheTerminal(const win32emu::OpenDialog& open) {
    static DialogOnTerminal screen;
    static HWND drawnFor = nullptr;
    if (drawnFor != open.window) {
        screen = DialogOnTerminal{};
        drawnFor = open.window;
    }
    for (;;) {
        DialogView view = ViewOf(open);
        std::vector<const ControlView*> choices = ChoicesOf(view);
        screen.Draw(view, KeysLine(choices));
        int key = ReadKey();
        // Ctrl-C and the end of input (Ctrl-D, or the terminal gone) end the run at once:
        // nothing has been written yet, and the dialog layer's log is of no use to a person
        // who chose to stop.
        if (key == kKeyEnd) {
            EndAtDialog(open, "input ended", kExitDialogError);
        }
        if (key == kKeyInterrupt) {
            EndAtDialog(open, "interrupted (Ctrl-C)", kExitInterrupted);
        }
        if (key == kKeyEnter) {
            return win32emu::PressEnter();
        }
        if (key == kKeyEscape) {
            return win32emu::PressEscape();
        }
        std::size_t focused = choices.size();
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (choices[i]->focused) {
                focused = i;
            }
        }
        if (key == kKeySpace) {
            if (focused < choices.size()) {
                return win32emu::Click(choices[focused]->control->id);
            }
            continue;
        }
        if (key == kKeyTab || key == kKeyBackTab || key == kKeyUp || key == kKeyDown || key == kKeyLeft ||
            key == kKeyRight) {
            bool arrow = key != kKeyTab && key != kKeyBackTab;
            bool back = key == kKeyBackTab || key == kKeyUp || key == kKeyLeft;
            // Tab stops once at a group of radio buttons, on the chosen one; the arrows go
            // through every control.
            std::vector<std::size_t> stops;
            for (std::size_t i = 0; i < choices.size(); ++i) {
                bool radio = KindOf(*choices[i]->control) == ControlKind::RadioButton;
                if (arrow || !radio || choices[i]->checked || i == focused) {
                    stops.push_back(i);
                }
            }
            if (stops.empty()) {
                continue;
            }
            std::size_t n = stops.size();
            std::size_t at = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (stops[i] == focused) {
                    at = i;
                }
            }
            std::size_t next = at >= n ? (back ? n - 1 : 0) : (back ? (at + n - 1) % n : (at + 1) % n);
            const ControlView& target = *choices[stops[next]];
            if (arrow && KindOf(*target.control) == ControlKind::RadioButton) {
                return win32emu::Click(target.control->id);
            }
            SetFocus(GetDlgItem(open.window, target.control->id));
            continue;
        }
        if (key >= '1' && key <= '9' && static_cast<std::size_t>(key - '1') < choices.size()) {
            return win32emu::Click(choices[static_cast<std::size_t>(key - '1')]->control->id);
        }
        for (const ControlView* choice : choices) {
            char accelerator = AcceleratorOf(choice->text);
            if (accelerator != '\0' && std::tolower(key) == accelerator) {
                return win32emu::Click(choice->control->id);
            }
        }
    }
}

// "OK" for the control whose id ended the dialog, from the dialog's own template.
std::string ControlName(uint16_t dialogId, INT_PTR id) {
    const Win32EmuDialogTemplate* dialog = win32emu::FindDialog(g_module, dialogId);
    if (dialog != nullptr) {
        if (const Win32EmuControlTemplate* control = win32emu::FindControl(*dialog, static_cast<int32_t>(id))) {
            if (control->text != nullptr) {
                return "\"" + ShownText(control->text) + "\"";
            }
        }
    }
    return "result " + std::to_string(static_cast<long long>(id));
}

// One line for the user as each dialog ends: what it was and how it ended, so the lines
// stand before whatever the filter shows afterwards.
void TellHowDialogEnded(const win32emu::Event& event) {
    static std::map<uint16_t, std::string> captions;
    if (event.kind == win32emu::EventKind::DialogShown) {
        captions[event.dialog] = event.caption;
        return;
    }
    if (event.kind != win32emu::EventKind::DialogEnded) {
        return;
    }
    std::string line =
        "dialog \"" + captions[event.dialog] + "\" closed with " + ControlName(event.dialog, event.result);
    for (const auto& [id, state] : event.buttons) {
        const Win32EmuDialogTemplate* dialog = win32emu::FindDialog(g_module, event.dialog);
        const Win32EmuControlTemplate* control = dialog ? win32emu::FindControl(*dialog, id) : nullptr;
        if (state == BST_CHECKED && control != nullptr && KindOf(*control) == ControlKind::RadioButton) {
            line += ", " + ControlName(event.dialog, id) + " chosen";
        }
    }
    std::fprintf(stderr, "tabulor-host: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

AnswerMode ChooseAnswerMode(const Options& options, bool inputIsTerminal) {
    if (options.cancel || options.scope != ScopeAnswer::Unset) {
        return AnswerMode::Scripted;
    }
    return inputIsTerminal ? AnswerMode::Interactive : AnswerMode::PressEnter;
}

void StartReadyingDialogs() {}  // the headless dialogs need nothing readied

void PrepareUser(const Options& options, AnswerMode mode, void* module) {
    g_module = static_cast<HINSTANCE>(module);
    win32emu::Reset();
    // The client's main window has the focus when the filter is called, and the client makes
    // the rich-edit control available to its filters.
    win32emu::CreateHostWindow("Notes");
    win32emu::RegisterControlClass("RICHEDIT");
    // A dialog left open ends the process with the dialog-error status and the layer's log,
    // before the filter could go on as if the user had answered.
    win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::Terminate);
    win32emu::SetObserver([](const win32emu::Event& event, HWND) { TellHowDialogEnded(event); });
    if (mode == AnswerMode::Interactive) {
        win32emu::SetScript({});
        win32emu::SetAnswerSource(AskTheTerminal);
    } else {
        win32emu::SetScript(ScriptFor(options, mode));
    }
}

ScopeAnswer ScopeChosen() {
    ScopeAnswer chosen = ScopeAnswer::Unset;
    for (const win32emu::Event& event : win32emu::Log()) {
        if (event.kind == win32emu::EventKind::DialogEnded && event.dialog == IDD_EXPORT_OPTIONS) {
            for (const auto& [id, state] : event.buttons) {
                if (state == BST_CHECKED && id == IDC_ALL_DOCUMENTS) {
                    chosen = ScopeAnswer::All;
                } else if (state == BST_CHECKED && id == IDC_SELECTED_DOCUMENTS) {
                    chosen = ScopeAnswer::Selected;
                }
            }
        }
    }
    return chosen;
}

DialogOutcome FinishUser() {
    DialogOutcome outcome;
    outcome.outOfMemory = win32emu::RanOutOfMemory();
    const std::vector<win32emu::Event>& log = win32emu::Log();
    win32emu::SetObserver(nullptr);
    bool optionsShown = false;
    for (const win32emu::Event& event : log) {
        switch (event.kind) {
            case win32emu::EventKind::DialogShown:
                optionsShown = optionsShown || event.dialog == IDD_EXPORT_OPTIONS;
                break;
            case win32emu::EventKind::DialogEnded:
                if (event.dialog == IDD_EXPORT_OPTIONS) {
                    outcome.cancelled = event.result == IDC_OPTIONS_CANCEL;
                    outcome.optionsConfirmed = event.result == IDC_OPTIONS_OK;
                }
                break;
            case win32emu::EventKind::DialogFailed:
                outcome.problems.push_back("dialog " + std::to_string(event.dialog) +
                                           " could not be shown: " + event.text);
                break;
            case win32emu::EventKind::Error:
            case win32emu::EventKind::ScriptUnused:
                outcome.problems.push_back("dialog " + std::to_string(event.dialog) + ": " + event.text);
                break;
            default: break;
        }
    }
    if (win32emu::RunFailed()) {
        outcome.problems.push_back(win32emu::RunError());
    }
    if (!optionsShown && outcome.problems.empty()) {
        outcome.problems.push_back("the filter never showed its options dialog");
    }
    if (!outcome.problems.empty()) {
        outcome.problems.push_back("what the dialogs did:\n" + win32emu::LogText());
    }
    win32emu::SetAnswerSource(nullptr);
    win32emu::Reset();
    return outcome;
}

}  // namespace host
