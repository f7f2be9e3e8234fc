// ExportView as the client calls it, with a user answering the About box and the options
// dialog: Cancel, every way to OK, Escape, help, two exports in a row, the owners and the
// focus of the dialogs, and a user who leaves a dialog open.
#include "ui_fixture.h"

using namespace uitest;

namespace {

class ExportViewTest : public UiTest {};

TEST_F(ExportViewTest, CancelWritesNothingAndReturnsZero) {
    ThreeDocumentsTwoSelected();
    Outcome outcome =
        Export({AboutOk(), {IDD_EXPORT_OPTIONS, {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_OPTIONS_CANCEL)}}});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.fileExists);
    EXPECT_FALSE(std::filesystem::exists(dir / baseName));
    EXPECT_EQ(outcome.fileName, (dir / baseName).string());  // no ".html" appended
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(ExportConfirmed, 0);
    auto ended = EventsOf(EventKind::DialogEnded, IDD_EXPORT_OPTIONS);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->result, IDC_OPTIONS_CANCEL);
    EXPECT_EQ(notescore::CallCount(ORDINAL_NoteOpen), 0u);
    ExpectUserDone();
    EXPECT_AUDIT_CLEAN();
}

// Each way through the options dialog to OK: the page holds the scope of the radio button
// clicked last, which is the one checked when the dialog ends.
TEST_F(ExportViewTest, OkExportsTheScopeOfTheRadioButtonClickedLast) {
    struct Case {
        const char* name;
        std::vector<win32emu::Step> steps;
        bool selected;
    } cases[] = {
        {"OK at once", {Click(IDC_OPTIONS_OK)}, false},
        {"Enter at once (focus on OK)", {PressEnter()}, false},
        {"Selected documents, OK", {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_OPTIONS_OK)}, true},
        {"Selected documents, Enter", {Click(IDC_SELECTED_DOCUMENTS), PressEnter()}, true},
        {"Selected, All, OK", {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_ALL_DOCUMENTS), Click(IDC_OPTIONS_OK)}, false},
        {"All documents clicked, OK", {Click(IDC_ALL_DOCUMENTS), Click(IDC_OPTIONS_OK)}, false},
        {"Escape, then OK", {PressEscape(), Click(IDC_OPTIONS_OK)}, false},
        {"Selected, Escape, OK", {Click(IDC_SELECTED_DOCUMENTS), PressEscape(), Click(IDC_OPTIONS_OK)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(PagePath());
        notescore::ResetCore();
        db = notescore::CreateDatabase("test");
        collection = 0;
        selection = 0;
        columns.Release();
        ThreeDocumentsTwoSelected();
        win32emu::Reset();
        win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::FailDialog);
        host = win32emu::CreateHostWindow("Notes");
        module = notescore::ModuleToken(instance);

        Outcome outcome = Export({AboutOk(), {IDD_EXPORT_OPTIONS, c.steps}});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_EQ(outcome.page, c.selected ? SelectedPage() : AllPage());
        EXPECT_EQ(ExportScope, c.selected ? EXPORT_SCOPE_SELECTED : EXPORT_SCOPE_ALL);
        auto ended = EventsOf(EventKind::DialogEnded, IDD_EXPORT_OPTIONS);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0]->result, IDC_OPTIONS_OK);
        std::vector<std::pair<int, UINT>> radios = {{IDC_ALL_DOCUMENTS, c.selected ? BST_UNCHECKED : BST_CHECKED},
                                                    {IDC_SELECTED_DOCUMENTS, c.selected ? BST_CHECKED : BST_UNCHECKED}};
        EXPECT_EQ(ended[0]->buttons, radios);
        ExpectUserDone();
        EXPECT_AUDIT_CLEAN();
    }
}

// Escape sends a command for control 2, which the options dialog does not handle: it
// changes nothing and the dialog stays open for the next step.
TEST_F(ExportViewTest, EscapeInTheOptionsDialogChangesNothing) {
    ThreeDocumentsTwoSelected();
    Outcome outcome = Export(
        {AboutOk(),
         {IDD_EXPORT_OPTIONS, {Click(IDC_SELECTED_DOCUMENTS), PressEscape(), PressEscape(), Click(IDC_OPTIONS_OK)}}});
    EXPECT_EQ(outcome.page, SelectedPage());
    auto commands = EventsOf(EventKind::Command, IDD_EXPORT_OPTIONS);
    ASSERT_EQ(commands.size(), 4u);
    for (int i : {1, 2}) {
        EXPECT_EQ(commands[i]->first, static_cast<WPARAM>(IDCANCEL));
        EXPECT_EQ(commands[i]->handled, 0);
    }
    EXPECT_EQ(EventsOf(EventKind::DialogEnded, IDD_EXPORT_OPTIONS).size(), 1u);
    ExpectUserDone();
    EXPECT_AUDIT_CLEAN();
}

// Escape and clicks on the texts do not close the About box; only its OK does. Its result
// is not needed, and the options dialog opens next.
TEST_F(ExportViewTest, AboutBoxClosesOnlyThroughOk) {
    ThreeDocumentsTwoSelected();
    Outcome outcome = Export(
        {{IDD_ABOUT, {PressEscape(), PressEscape(), PressEnter()}}, {IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_OK)}}});
    EXPECT_EQ(outcome.page, AllPage());
    auto commands = EventsOf(EventKind::Command, IDD_ABOUT);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0]->handled, 0);
    EXPECT_EQ(commands[1]->handled, 0);
    EXPECT_EQ(commands[2]->first, static_cast<WPARAM>(IDC_ABOUT_OK));
    EXPECT_EQ(commands[2]->handled, 1);
    auto ended = EventsOf(EventKind::DialogEnded, IDD_ABOUT);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->result, 1);
    ExpectUserDone();
}

// The scope is reset before every options dialog, whatever the last export used.
TEST_F(ExportViewTest, TwoExportsInARowBothStartFromAllDocuments) {
    ThreeDocumentsTwoSelected();
    Outcome first = Export({AboutOk(), {IDD_EXPORT_OPTIONS, {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_OPTIONS_OK)}}});
    EXPECT_EQ(first.page, SelectedPage());
    baseName = "second";
    Outcome second = Export({AboutOk(), {IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_OK)}}});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.page, AllPage());
    auto ended = EventsOf(EventKind::DialogEnded, IDD_EXPORT_OPTIONS);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1]->buttons, (std::vector<std::pair<int, UINT>>{{IDC_ALL_DOCUMENTS, BST_CHECKED},
                                                                    {IDC_SELECTED_DOCUMENTS, BST_UNCHECKED}}));
    // Cancel after an export does not keep the last confirmation either.
    baseName = "third";
    Outcome third = Export({AboutOk(), {IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_CANCEL)}}});
    EXPECT_FALSE(third.fileExists);
    EXPECT_EQ(third.status, 0);
    // ...and an export after a Cancel runs again.
    baseName = "fourth";
    Outcome fourth = Export({AboutOk(), {IDD_EXPORT_OPTIONS, {PressEnter()}}});
    EXPECT_EQ(fourth.page, AllPage());
    ExpectUserDone();
    EXPECT_AUDIT_CLEAN();
}

// The Help button is hidden, so no user clicks it, but its command opens the help
// dialog, owned by the options dialog (the focus is on its OK), which closes with its OK.
// The options dialog then goes on.
TEST_F(ExportViewTest, HelpCommandOpensTheHelpDialog) {
    ThreeDocumentsTwoSelected();
    Outcome outcome = Export(
        {AboutOk(),
         {IDD_EXPORT_OPTIONS, {SendCommand(IDC_OPTIONS_HELP), Click(IDC_SELECTED_DOCUMENTS), Click(IDC_OPTIONS_OK)}},
         {IDD_HELP, {PressEscape(), Click(IDC_HELP_OK)}}});
    EXPECT_EQ(outcome.page, SelectedPage());
    auto shown = EventsOf(EventKind::DialogShown, IDD_HELP);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->caption, "Marquell Help");
    EXPECT_FALSE(shown[0]->ownerIsHost);
    EXPECT_NE(shown[0]->owner, nullptr);
    auto ended = EventsOf(EventKind::DialogEnded, IDD_HELP);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->result, IDC_HELP_OK);
    auto commands = EventsOf(EventKind::Command, IDD_EXPORT_OPTIONS);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0]->handled, 1);  // returned once help closed
    ExpectUserDone();
    EXPECT_AUDIT_CLEAN();
}

// A click on the hidden Help button is not something a user can do.
TEST_F(ExportViewTest, HiddenHelpButtonCannotBeClicked) {
    ThreeDocumentsTwoSelected();
    win32emu::SetScript({AboutOk(), {IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_HELP)}}});
    std::vector<uint8_t> view = host::BuildViewRecord(Fields());
    char name[512] = {};
    std::string given = (dir / baseName).string();
    given.copy(name, given.size());
    ExportView(view.data(), 0, module, 0, name);
    EXPECT_TRUE(win32emu::RunFailed());
    EXPECT_NE(win32emu::RunError().find("not visible"), std::string::npos) << win32emu::RunError();
    EXPECT_TRUE(EventsOf(EventKind::DialogShown, IDD_HELP).empty());
}

// Without the rich-edit class the help dialog cannot be shown; the options dialog stays
// open and works on.
TEST_F(ExportViewTest, HelpWithoutTheRichEditClassLeavesTheOptionsDialogOpen) {
    win32emu::Reset();
    win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::FailDialog);
    host = win32emu::CreateHostWindow("Notes");
    ThreeDocumentsTwoSelected();
    Outcome outcome = Export({AboutOk(), {IDD_EXPORT_OPTIONS, {SendCommand(IDC_OPTIONS_HELP), Click(IDC_OPTIONS_OK)}}});
    EXPECT_EQ(outcome.page, AllPage());
    auto failed = EventsOf(EventKind::DialogFailed, IDD_HELP);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0]->text.find("RICHEDIT"), std::string::npos);
    ExpectUserDone();
}

// Each procedure puts the focus on its dialog's OK and keeps it there; the first two
// dialogs are owned by the host's window, which had the focus, and it has it back after.
TEST_F(ExportViewTest, FocusAndOwnersOfTheDialogs) {
    ThreeDocumentsTwoSelected();
    UINT allCheckedAtInit = BST_UNCHECKED;
    win32emu::SetObserver([&](const Event& event, HWND dialog) {
        if (event.kind == EventKind::FocusAfterInit && event.dialog == IDD_EXPORT_OPTIONS) {
            allCheckedAtInit = IsDlgButtonChecked(dialog, IDC_ALL_DOCUMENTS);
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SELECTED_DOCUMENTS), static_cast<UINT>(BST_UNCHECKED));
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_OPTIONS_OK));
        }
    });
    Export({AboutOk(),
            {IDD_EXPORT_OPTIONS, {SendCommand(IDC_OPTIONS_HELP), Click(IDC_OPTIONS_OK)}},
            {IDD_HELP, {Click(IDC_HELP_OK)}}});
    EXPECT_EQ(allCheckedAtInit, static_cast<UINT>(BST_CHECKED));
    struct Expected {
        uint16_t dialog;
        int focus;
    } expected[] = {{IDD_ABOUT, IDC_ABOUT_OK}, {IDD_EXPORT_OPTIONS, IDC_OPTIONS_OK}, {IDD_HELP, IDC_HELP_OK}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.dialog);
        auto focus = EventsOf(EventKind::FocusAfterInit, e.dialog);
        ASSERT_EQ(focus.size(), 1u);
        EXPECT_TRUE(focus[0]->focusInDialog);
        EXPECT_EQ(focus[0]->control, e.focus);
    }
    for (int dialog : {IDD_ABOUT, IDD_EXPORT_OPTIONS}) {
        auto shown = EventsOf(EventKind::DialogShown, static_cast<uint16_t>(dialog));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->owner, host);
        EXPECT_TRUE(shown[0]->ownerIsHost);
    }
    EXPECT_EQ(GetFocus(), host);
    ExpectUserDone();
}

// ExportView binds the host's message routine itself and passes the module on, so the
// run's messages come from the filter's string table through it.
TEST_F(ExportViewTest, MessagesGoThroughTheRoutineBoundAtTheStart) {
    ThreeDocumentsTwoSelected();
    host::ViewRecordFields fields = Fields();
    fields.database = 0;
    win32emu::SetScript({AboutOk(), {IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_OK)}}});
    std::vector<uint8_t> view = host::BuildViewRecord(fields);
    char name[512] = {};
    std::string given = (dir / baseName).string();
    given.copy(name, given.size());
    uint64_t before = notescore::CallCount(ORDINAL_OSGetMessageRoutine);
    ExportView(view.data(), 0, module, 0, name);
    EXPECT_EQ(exporttest::ShownMessages(), std::vector<std::string>{"NULL database handle in View Data structure."});
    EXPECT_EQ(notescore::CallCount(ORDINAL_OSGetMessageRoutine), before + 1);
    EXPECT_NE(MessageRoutine, nullptr);
    ExpectUserDone();
    EXPECT_AUDIT_CLEAN();
}

// A user who leaves a dialog open ends the run with the dialog-error status; the export
// never runs on a guess.
TEST_F(ExportViewTest, DialogLeftOpenEndsTheRun) {
    ThreeDocumentsTwoSelected();
    struct Case {
        const char* name;
        std::vector<DialogScript> script;
        const char* error;
    } cases[] = {
        {"no steps at all", {}, "dialog 100 .* was left open"},
        {"About box left open", {{IDD_ABOUT, {PressEscape()}}}, "dialog 100 .* was left open"},
        {"options dialog left open",
         {AboutOk(), {IDD_EXPORT_OPTIONS, {Click(IDC_SELECTED_DOCUMENTS)}}},
         "dialog 1001 .* was left open"},
        {"help dialog left open",
         {AboutOk(), {IDD_EXPORT_OPTIONS, {SendCommand(IDC_OPTIONS_HELP)}}, {IDD_HELP, {}}},
         "dialog 201 .* was left open"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                // The child ends inside the dialog, skipping the fixture's teardown, so it
                // removes its own folder first: the export never reaches the file.
                std::filesystem::remove_all(dir);
                win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::Terminate);
                Export(c.script);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(win32emu::kAbandonedDialogExitCode), c.error);
        EXPECT_FALSE(std::filesystem::exists(PagePath()));
    }
}

// Dialogs that cannot be shown (here: no instance handle saved, so no templates) are not
// examined: the export runs with All documents, as when the user pressed OK at once.
TEST_F(ExportViewTest, OptionsDialogThatCannotBeShownExportsAllDocuments) {
    ThreeDocumentsTwoSelected();
    ModuleInstance = nullptr;
    Outcome outcome = Export({});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.page, AllPage());
    EXPECT_EQ(EventsOf(EventKind::DialogFailed, IDD_ABOUT).size(), 1u);
    EXPECT_EQ(EventsOf(EventKind::DialogFailed, IDD_EXPORT_OPTIONS).size(), 1u);
    EXPECT_TRUE(EventsOf(EventKind::DialogShown, IDD_ABOUT).empty());
    EXPECT_FALSE(win32emu::RunFailed());
    EXPECT_AUDIT_CLEAN();
    ModuleInstance = instance;
}

// The loader's entry keeps the instance handle whatever the reason, and accepts.
TEST_F(ExportViewTest, DllMainKeepsTheInstanceForEveryReason) {
    HINSTANCE other = reinterpret_cast<HINSTANCE>(&ModuleInstance);
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
        SCOPED_TRACE(reason);
        ModuleInstance = nullptr;
        EXPECT_EQ(DllMain(other, reason, nullptr), TRUE);
        EXPECT_EQ(ModuleInstance, other);
    }
    EXPECT_EQ(DllMain(instance, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(ModuleInstance, instance);
}

}  // namespace
