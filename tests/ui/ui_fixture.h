// Fixture for the entry point and the dialogs: the export engine's fixture (a fresh core, a
// database, the view's records, a folder for the page) plus the headless desktop: the host's
// window with the focus, the rich-edit class the client makes available, the filter loaded
// as the client loads it (DllMain with its instance handle), and a scripted user.
#pragma once

#include <string>
#include <vector>

#include "entry/entry_points.h"
#include "entry/module_state.h"
#include "export/export_fixture.h"
#include "resource.h"
#include "ui/dialogs.h"
#include "win32emu/resources.h"
#include "win32emu/scripted_user.h"

namespace uitest {

using exporttest::Outcome;
using win32emu::Click;
using win32emu::DialogScript;
using win32emu::Event;
using win32emu::EventKind;
using win32emu::PressEnter;
using win32emu::PressEscape;
using win32emu::SendCommand;

// The filter module's instance handle, as its loader knows it.
inline HINSTANCE FilterInstance() {
    return win32emu::ModuleOf(reinterpret_cast<const void*>(&ExportView));
}

// The About box closed with its OK, as a user does at each export.
inline DialogScript AboutOk() {
    return {IDD_ABOUT, {Click(IDC_ABOUT_OK)}};
}

inline std::vector<const Event*> EventsOf(EventKind kind, uint16_t dialog) {
    std::vector<const Event*> found;
    for (const Event& event : win32emu::Log()) {
        if (event.kind == kind && event.dialog == dialog) {
            found.push_back(&event);
        }
    }
    return found;
}

class UiTest : public exporttest::ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        win32emu::Reset();
        win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::FailDialog);
        win32emu::RegisterControlClass("RICHEDIT");
        host = win32emu::CreateHostWindow("Notes");
        instance = FilterInstance();
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(DllMain(instance, DLL_PROCESS_ATTACH, nullptr), TRUE);
        module = notescore::ModuleToken(instance);
        // ExportView binds the routine itself; start without one to see that it does.
        MessageRoutine = nullptr;
    }

    void TearDown() override {
        win32emu::Reset();
        ExportTest::TearDown();
    }

    // Three documents in the view, the first and the last of them selected.
    void ThreeDocumentsTwoSelected() {
        SetColumns({{"Customer", "Customer", "", 0, {}, {}}});
        AddNote(0x10, {{"Customer", notescore::Value::Text("Amber")}});
        AddNote(0x20, {{"Customer", notescore::Value::Text("Beige")}});
        AddNote(0x30, {{"Customer", notescore::Value::Text("Cyan")}});
        SetSelection({0x10, 0x30});
    }
    std::string AllPage() const { return exporttest::ExpectedPage({"Customer"}, {{"Amber"}, {"Beige"}, {"Cyan"}}); }
    std::string SelectedPage() const { return exporttest::ExpectedPage({"Customer"}, {{"Amber"}, {"Cyan"}}); }

    // ExportView as the client calls it, with the user playing the script.
    Outcome Export(std::vector<DialogScript> script) {
        win32emu::SetScript(std::move(script));
        std::vector<uint8_t> view = host::BuildViewRecord(Fields());
        std::vector<char> name(4096, '\0');
        std::string given = (dir / baseName).string();
        std::copy(given.begin(), given.end(), name.begin());
        exporttest::ShownMessages().clear();
        Outcome outcome;
        outcome.status = ExportView(view.data(), 0, module, 0, name.data());
        outcome.fileName = name.data();
        outcome.fileExists = std::filesystem::exists(PagePath());
        outcome.page = exporttest::ReadFile(PagePath());
        outcome.messages = exporttest::ShownMessages();
        return outcome;
    }

    void ExpectUserDone() {
        EXPECT_FALSE(win32emu::RunFailed()) << win32emu::RunError() << "\n" << win32emu::LogText();
        EXPECT_EQ(win32emu::UnusedScriptEntries(), 0u) << win32emu::LogText();
    }

    HWND host = nullptr;
    HINSTANCE instance = nullptr;
};

}  // namespace uitest
