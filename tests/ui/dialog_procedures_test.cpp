// The dialog procedures act on a command only when the whole first parameter is the
// control's id: the same id with another notification code in the high word is not a
// button click and changes nothing.
#include "ui_fixture.h"

using namespace uitest;

namespace {

class DialogProceduresTest : public UiTest {};

WPARAM NotAClick(int id) {
    return MAKEWPARAM(id, 1);  // e.g. an accelerator's notification code
}

TEST_F(DialogProceduresTest, CommandsWithANotificationCodeAreNotActedOn) {
    ThreeDocumentsTwoSelected();
    Outcome outcome = Export(
        {{IDD_ABOUT, {SendCommand(NotAClick(IDC_ABOUT_OK)), Click(IDC_ABOUT_OK)}},
         {IDD_EXPORT_OPTIONS,
          {SendCommand(NotAClick(IDC_SELECTED_DOCUMENTS)), SendCommand(NotAClick(IDC_OPTIONS_CANCEL)),
           SendCommand(NotAClick(IDC_OPTIONS_HELP)), SendCommand(NotAClick(IDC_OPTIONS_OK)), Click(IDC_OPTIONS_OK)}}});
    EXPECT_EQ(outcome.page, AllPage());  // neither Selected nor Cancel took effect
    EXPECT_TRUE(EventsOf(EventKind::DialogShown, IDD_HELP).empty());
    for (uint16_t dialog : {static_cast<uint16_t>(IDD_ABOUT), static_cast<uint16_t>(IDD_EXPORT_OPTIONS)}) {
        auto commands = EventsOf(EventKind::Command, dialog);
        ASSERT_FALSE(commands.empty());
        for (size_t i = 0; i + 1 < commands.size(); ++i) {
            EXPECT_EQ(commands[i]->handled, 0) << dialog << " " << commands[i]->step;
        }
        EXPECT_EQ(commands.back()->handled, 1);
    }
    ExpectUserDone();
    EXPECT_AUDIT_CLEAN();
}

TEST_F(DialogProceduresTest, HelpIgnoresEverythingButItsOk) {
    ThreeDocumentsTwoSelected();
    Outcome outcome = Export({AboutOk(),
                              {IDD_EXPORT_OPTIONS, {SendCommand(IDC_OPTIONS_HELP), Click(IDC_OPTIONS_OK)}},
                              {IDD_HELP,
                               {SendCommand(NotAClick(IDC_HELP_OK)), SendCommand(IDOK), PressEscape(),
                                Click(IDC_HELP_TEXT), PressEnter(), Click(IDC_HELP_OK)}}});
    EXPECT_EQ(outcome.page, AllPage());
    auto commands = EventsOf(EventKind::Command, IDD_HELP);
    ASSERT_EQ(commands.size(), 5u);  // the click on the rich edit only moves the focus
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(commands[i]->handled, 0) << commands[i]->step;
    }
    // Enter with the focus on the rich edit: help has no default push button, so the
    // command is IDOK, which help does not handle.
    EXPECT_EQ(commands[3]->first, static_cast<WPARAM>(IDOK));
    EXPECT_EQ(commands[4]->handled, 1);
    ExpectUserDone();
}

}  // namespace
