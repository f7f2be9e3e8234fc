// The headless dialog manager as a dialog procedure sees it, on the filter's templates:
// automatic radio buttons, Enter and Escape, focus and owners, window handles after the
// dialog, and what happens to a user who cannot go on.
#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// A procedure that records what it is sent and does what the test asks.
struct Recorder {
    std::vector<std::pair<UINT, WPARAM>> messages;
    INT_PTR initResult = 0;
    int initFocus = 0;           // control to focus in WM_INITDIALOG (0: none)
    int endOn = IDC_OPTIONS_OK;  // command that ends the dialog with its id
    bool endInInit = false;
    int nestedOn = 0;  // command that opens dialog 1001 again, nested
    HWND window = nullptr;
};
Recorder* current = nullptr;

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    (void)second;
    Recorder& r = *current;
    r.messages.emplace_back(message, first);
    if (message == WM_INITDIALOG) {
        r.window = dialog;
        if (r.initFocus != 0) {
            SetFocus(GetDlgItem(dialog, r.initFocus));
        }
        if (r.endInInit) {
            EndDialog(dialog, 77);
        }
        return r.initResult;
    }
    if (message == WM_COMMAND && static_cast<int>(first) == r.endOn) {
        EndDialog(dialog, r.endOn);
        return 1;
    }
    if (message == WM_COMMAND && r.nestedOn != 0 && static_cast<int>(first) == r.nestedOn) {
        return DialogBoxParamA(FilterInstance(), MAKEINTRESOURCEA(IDD_HELP), GetFocus(), RecordingProc, 0) != -1;
    }
    return 0;
}

class DialogManagerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        current = &recorder;
    }
    void TearDown() override {
        current = nullptr;
        UiTest::TearDown();
    }
    INT_PTR Show(std::vector<DialogScript> script, uint16_t dialog = IDD_EXPORT_OPTIONS) {
        win32emu::SetScript(std::move(script));
        return DialogBoxParamA(instance, MAKEINTRESOURCEA(dialog), GetFocus(), RecordingProc, 42);
    }
    std::vector<std::pair<int, UINT>> Radios() {
        auto ended = EventsOf(EventKind::DialogEnded, IDD_EXPORT_OPTIONS);
        return ended.empty() ? std::vector<std::pair<int, UINT>>{} : ended.back()->buttons;
    }
    Recorder recorder;
};

TEST_F(DialogManagerTest, AutomaticRadioButtonsCheckOneOfTheirGroup) {
    struct Case {
        const char* name;
        std::vector<win32emu::Step> steps;
        UINT all, selected;
    } cases[] = {
        {"nothing clicked", {}, BST_UNCHECKED, BST_UNCHECKED},
        {"Selected", {Click(IDC_SELECTED_DOCUMENTS)}, BST_UNCHECKED, BST_CHECKED},
        {"All", {Click(IDC_ALL_DOCUMENTS)}, BST_CHECKED, BST_UNCHECKED},
        {"Selected, All", {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_ALL_DOCUMENTS)}, BST_CHECKED, BST_UNCHECKED},
        {"Selected twice", {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_SELECTED_DOCUMENTS)}, BST_UNCHECKED, BST_CHECKED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<win32emu::Step> steps = c.steps;
        steps.push_back(Click(IDC_OPTIONS_OK));
        EXPECT_EQ(Show({{IDD_EXPORT_OPTIONS, steps}}), IDC_OPTIONS_OK);
        EXPECT_EQ(Radios(), (std::vector<std::pair<int, UINT>>{{IDC_ALL_DOCUMENTS, c.all},
                                                               {IDC_SELECTED_DOCUMENTS, c.selected}}));
        ExpectUserDone();
    }
    // A click is a BN_CLICKED command from the control: the whole first parameter is its id.
    for (const Event* command : EventsOf(EventKind::Command, IDD_EXPORT_OPTIONS)) {
        EXPECT_EQ(command->step, "click " + std::to_string(command->first));
        EXPECT_NE(command->second, 0);
    }
}

// CheckDlgButton sets one button and leaves the others of its group alone, as on Windows.
TEST_F(DialogManagerTest, CheckDlgButtonSetsOnlyItsButton) {
    win32emu::SetObserver([](const Event& event, HWND dialog) {
        if (event.kind == EventKind::FocusAfterInit) {
            EXPECT_TRUE(CheckDlgButton(dialog, IDC_ALL_DOCUMENTS, BST_CHECKED));
            EXPECT_TRUE(CheckDlgButton(dialog, IDC_SELECTED_DOCUMENTS, BST_CHECKED));
            EXPECT_FALSE(CheckDlgButton(dialog, 4711, BST_CHECKED));
        }
    });
    Show({{IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_OK)}}});
    EXPECT_EQ(Radios(), (std::vector<std::pair<int, UINT>>{{IDC_ALL_DOCUMENTS, BST_CHECKED},
                                                           {IDC_SELECTED_DOCUMENTS, BST_CHECKED}}));
}

// Enter clicks the focused push button, else the default one; Escape sends IDCANCEL.
TEST_F(DialogManagerTest, EnterAndEscapeSendTheCommandsWindowsSends) {
    struct Case {
        const char* name;
        int initFocus;
        std::vector<win32emu::Step> steps;
        WPARAM enterCommand;
    } cases[] = {
        {"focus on OK", IDC_OPTIONS_OK, {PressEnter()}, IDC_OPTIONS_OK},
        {"focus on Cancel", IDC_OPTIONS_CANCEL, {PressEnter()}, IDC_OPTIONS_CANCEL},
        {"focus on a radio button", IDC_SELECTED_DOCUMENTS, {PressEnter()}, IDC_OPTIONS_OK},
        {"Cancel clicked, then Enter", 0, {Click(IDC_OPTIONS_CANCEL), PressEnter()}, IDC_OPTIONS_CANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win32emu::Reset();
        win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::FailDialog);
        recorder = Recorder{};
        recorder.initFocus = c.initFocus;
        std::vector<win32emu::Step> steps = {PressEscape()};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        if (c.enterCommand != IDC_OPTIONS_OK) {
            steps.push_back(Click(IDC_OPTIONS_OK));
        }
        Show({{IDD_EXPORT_OPTIONS, steps}});
        auto commands = EventsOf(EventKind::Command, IDD_EXPORT_OPTIONS);
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(commands[0]->first, static_cast<WPARAM>(IDCANCEL));
        EXPECT_EQ(commands[0]->second, 0);  // the dialog has no control 2
        auto enter = std::find_if(commands.begin(), commands.end(), [](const Event* e) { return e->step == "Enter"; });
        ASSERT_NE(enter, commands.end());
        EXPECT_EQ((*enter)->first, c.enterCommand);
        EXPECT_NE((*enter)->second, 0);  // from the button
        ExpectUserDone();
    }
}

// WM_INITDIALOG offers the first tab stop and gets the initial parameter; a nonzero result
// puts the focus there, zero keeps the procedure's choice.
TEST_F(DialogManagerTest, InitialFocus) {
    struct Case {
        const char* name;
        INT_PTR result;
        int setFocus;
        int focus;
    } cases[] = {
        {"0 and the procedure's focus", 0, IDC_OPTIONS_CANCEL, IDC_OPTIONS_CANCEL},
        {"nonzero: the offered control", 1, IDC_OPTIONS_CANCEL, IDC_ALL_DOCUMENTS},
        {"0 and no focus set: the first tab stop", 0, 0, IDC_ALL_DOCUMENTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder{};
        recorder.initResult = c.result;
        recorder.initFocus = c.setFocus;
        Show({{IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_OK)}}});
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages[0].first, static_cast<UINT>(WM_INITDIALOG));
        auto focus = EventsOf(EventKind::FocusAfterInit, IDD_EXPORT_OPTIONS);
        ASSERT_FALSE(focus.empty());
        EXPECT_EQ(focus.back()->control, c.focus);
    }
}

// After the dialog: its handles are dead, the focus is back on the host's window, and with
// no host window GetFocus gives null.
TEST_F(DialogManagerTest, WindowsAndFocusAfterTheDialog) {
    EXPECT_EQ(GetFocus(), host);
    Show({{IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_CANCEL), Click(IDC_OPTIONS_OK)}}});
    ASSERT_NE(recorder.window, nullptr);
    EXPECT_FALSE(IsWindow(recorder.window));
    EXPECT_EQ(GetDlgItem(recorder.window, IDC_OPTIONS_OK), nullptr);
    EXPECT_FALSE(EndDialog(recorder.window, 1));
    EXPECT_EQ(GetFocus(), host);
    win32emu::Reset();
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(&recorder)), nullptr);  // not a window
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(DialogManagerTest, EndDialogDuringInitNeedsNoSteps) {
    recorder.endInInit = true;
    EXPECT_EQ(Show({}), 77);
    EXPECT_FALSE(win32emu::RunFailed());
    EXPECT_EQ(recorder.messages.size(), 1u);
}

// Dialogs that cannot be shown fail with -1 and are not errors of the user.
TEST_F(DialogManagerTest, DialogsThatCannotBeShown) {
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(999), host, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(instance, "OPTIONS", host, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS), host, nullptr, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS), host, RecordingProc, 0), -1);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(win32emu::Log().size(), 4u);
    for (const Event& event : win32emu::Log()) {
        EXPECT_EQ(event.kind, EventKind::DialogFailed);
    }
    EXPECT_FALSE(win32emu::RunFailed());
}

// A user who cannot go on: the run fails with a reason, the dialog gives -1, and later
// dialogs of the run fail at once.
TEST_F(DialogManagerTest, UserWhoCannotGoOnFailsTheRun) {
    struct Case {
        const char* name;
        std::vector<DialogScript> script;
        const char* reason;
    } cases[] = {
        {"no script", {}, "left open"},
        {"steps run out", {{IDD_EXPORT_OPTIONS, {Click(IDC_SELECTED_DOCUMENTS)}}}, "left open"},
        {"script for another dialog", {{IDD_ABOUT, {PressEnter()}}}, "script's next steps are for dialog 100"},
        {"click on a hidden button", {{IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_HELP)}}}, "not visible"},
        {"click on a missing control", {{IDD_EXPORT_OPTIONS, {Click(4711)}}}, "no control 4711"},
        {"nested dialog left open", {{IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_CANCEL)}}, {IDD_HELP, {}}}, "201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win32emu::Reset();
        win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::FailDialog);
        win32emu::RegisterControlClass("RICHEDIT");
        recorder = Recorder{};
        recorder.nestedOn = IDC_OPTIONS_CANCEL;
        EXPECT_EQ(Show(c.script), -1);
        EXPECT_TRUE(win32emu::RunFailed());
        EXPECT_NE(win32emu::RunError().find(c.reason), std::string::npos) << win32emu::RunError();
        EXPECT_FALSE(IsWindow(recorder.window));
        EXPECT_EQ(GetFocus(), nullptr);  // no host window after Reset
        size_t before = recorder.messages.size();
        EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS), nullptr, RecordingProc, 0), -1);
        EXPECT_EQ(recorder.messages.size(), before);
    }
}

TEST_F(DialogManagerTest, StepsLeftOverAreAnError) {
    EXPECT_EQ(Show({{IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_OK), Click(IDC_SELECTED_DOCUMENTS)}}}), IDC_OPTIONS_OK);
    EXPECT_TRUE(win32emu::RunFailed());
    EXPECT_NE(win32emu::RunError().find("click 1020"), std::string::npos) << win32emu::RunError();
}

// An answer source is asked for each step once the script has none for the dialog.
TEST_F(DialogManagerTest, AnswerSourceIsAskedStepByStep) {
    std::vector<int> asked;
    win32emu::SetAnswerSource([&](const win32emu::OpenDialog& open) -> std::optional<win32emu::Step> {
        asked.push_back(open.stepsPlayed);
        EXPECT_EQ(open.dialog->id, IDD_EXPORT_OPTIONS);
        EXPECT_EQ(win32emu::DialogTemplateId(open.window), IDD_EXPORT_OPTIONS);
        EXPECT_NE(win32emu::WindowStyle(open.window) & WS_VISIBLE, 0u);
        return open.stepsPlayed == 0 ? Click(IDC_SELECTED_DOCUMENTS) : Click(IDC_OPTIONS_OK);
    });
    EXPECT_EQ(Show({}), IDC_OPTIONS_OK);
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_EQ(Radios(), (std::vector<std::pair<int, UINT>>{{IDC_ALL_DOCUMENTS, BST_UNCHECKED},
                                                           {IDC_SELECTED_DOCUMENTS, BST_CHECKED}}));
    ExpectUserDone();
}

}  // namespace
