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
    view.resources = win32emu::ModuleResources(g_module);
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

// Draws the dialog, lists the keys, and turns the next key into the user's step. Nothing
// when input ends: the person has gone and the dialog stays open.
std::optional<win32emu::Step> AskTheTerminal(const win32emu::OpenDialog& open) {
    DialogView view = ViewOf(open);
    std::vector<const ControlView*> choices;
    for (const ControlView& item : view.controls) {
        if (Clickable(item)) {
            choices.push_back(&item);
        }
    }
    std::string keys = "Keys:";
    for (std::size_t i = 0; i < choices.size() && i < 9; ++i) {
        keys += " " + std::to_string(i + 1) + " " + ShownText(choices[i]->text) + ",";
        char accelerator = AcceleratorOf(choices[i]->text);
        if (accelerator != '\0') {
            keys.back() = ' ';
            keys += std::string("(or ") + static_cast<char>(std::toupper(static_cast<unsigned char>(accelerator))) +
                    "),";
        }
    }
    keys += " Enter presses the focused or default button, Esc sends Escape, Ctrl-D or Ctrl-C leaves.";
    std::fprintf(stderr, "\n%s%s\n", DrawDialog(view, true).c_str(), keys.c_str());
    std::fflush(stderr);
    for (;;) {
        int key = ReadKey();
        if (key == kKeyEnd) {
            std::fprintf(stderr, "(input ended with the dialog open)\n");
            return std::nullopt;
        }
        if (key == kKeyEnter) {
            return win32emu::PressEnter();
        }
        if (key == kKeyEscape) {
            return win32emu::PressEscape();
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

// One line per dialog for the user: what it was and how it ended.
void TellHowDialogsEnded(const std::vector<win32emu::Event>& log) {
    std::map<uint16_t, std::string> captions;
    for (const win32emu::Event& event : log) {
        if (event.kind == win32emu::EventKind::DialogShown) {
            captions[event.dialog] = event.caption;
        } else if (event.kind == win32emu::EventKind::DialogEnded) {
            std::string line = "dialog \"" + captions[event.dialog] + "\" closed with " +
                               ControlName(event.dialog, event.result);
            for (const auto& [id, state] : event.buttons) {
                const Win32EmuDialogTemplate* dialog = win32emu::FindDialog(g_module, event.dialog);
                const Win32EmuControlTemplate* control = dialog ? win32emu::FindControl(*dialog, id) : nullptr;
                if (state == BST_CHECKED && control != nullptr && KindOf(*control) == ControlKind::RadioButton) {
                    line += ", " + ControlName(event.dialog, id) + " chosen";
                }
            }
            std::fprintf(stderr, "tabulor-host: %s\n", line.c_str());
        }
    }
}

}  // namespace

AnswerMode ChooseAnswerMode(const Options& options, bool inputIsTerminal) {
    if (options.cancel || options.scope != ScopeAnswer::Unset) {
        return AnswerMode::Scripted;
    }
    return inputIsTerminal ? AnswerMode::Interactive : AnswerMode::PressEnter;
}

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
    if (mode == AnswerMode::Interactive) {
        win32emu::SetScript({});
        win32emu::SetAnswerSource(AskTheTerminal);
    } else {
        win32emu::SetScript(ScriptFor(options, mode));
    }
}

DialogOutcome FinishUser() {
    DialogOutcome outcome;
    const std::vector<win32emu::Event>& log = win32emu::Log();
    TellHowDialogsEnded(log);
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
                outcome.problems.push_back("dialog " + std::to_string(event.dialog) + " could not be shown: " +
                                           event.text);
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
