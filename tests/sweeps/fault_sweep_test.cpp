// The fault sweep: a whole export through the entry point, of a view with item and formula
// columns of every result type, a category entry and a duplicate, in each scope. The calls
// of a clean export are counted; then every call of every operation is failed in turn, and
// separately every lock of every handle yields null. Each run must end with the status and
// the message that failure calls for, a page that is a byte prefix of the clean page, and a
// clean audit: nothing of the library's alive, locked or open, nothing of the host's freed.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "export/column_table.h"
#include "notescore/status.h"
#include "ui/ui_fixture.h"

using namespace uitest;
using exporttest::kPageEnd;
using exporttest::kPageHead;
using notescore::Value;

namespace {

constexpr NoteId kCategory = 0x80000004u;

// Every operation the filter imports, from the one table.
const std::vector<uint16_t> kOrdinals = {
#define NOTES_OP(ordinal, name, result, params, bytes) ordinal,
#include "notes_ops.inc"
#undef NOTES_OP
};

// What one run gave back, with what the core kept because its own operation failed.
struct SweepRun {
    Outcome outcome;
    std::string audit;  // empty when clean
    bool auditClean = false;
};

// The status every injected failure carries; TextListEntry's (2111) has its two top bits set as
// well, which the filter clears.
constexpr Status kInjected = notescore::ERR_INJECTED_FAULT;
constexpr Status kInjectedListEntry = 0xC000 | notescore::ERR_INJECTED_FAULT;

class FaultSweepTest : public UiTest {
protected:
    // A fresh core and desktop holding the sweep's view, for each run.
    void Prepare(uint16_t scope) {
        StartOver();
        win32emu::Reset();
        win32emu::SetAbandonPolicy(win32emu::AbandonPolicy::FailDialog);
        win32emu::RegisterControlClass("RICHEDIT");
        host = win32emu::CreateHostWindow("Notes");
        ASSERT_EQ(DllMain(instance, DLL_PROCESS_ATTACH, nullptr), TRUE);
        notescore::BindMessageRoutine(&exporttest::CaptureMessage);
        module = notescore::ModuleToken(instance);
        MessageRoutine = nullptr;
        scope_ = scope;

        SetColumns({{"Customer", "Customer", "", 0, {}, {}},
                    {"Tags", "Tags", "", 0, {}, {}},
                    {"Amount", "Amount", "", 0, {}, {}},
                    {"Qty", "Qty", "", 0, {}, {}},
                    {"Due", "Due", "", 0, {}, {}},
                    {"Window", "Window", "", 0, {}, {}},
                    {"Shout", "", "Customer + \"!\"", 0, {}, {}},
                    {"Tag list", "", "Tags", 0, {}, {}},
                    {"Double", "", "Amount * 2", 0, exporttest::kTwoDecimals, {}},
                    {"Quantities", "", "Qty", 0, {}, {}},
                    {"Day", "", "Due", 0, {}, exporttest::kIsoDateOnly},
                    {"Windows", "", "Window", 0, {}, exporttest::kIsoDateOnly},
                    {"Fallback", "Missing", "\"none\"", 0, {}, {}}});
        AddNote(0x10, {{"Customer", Value::Text("Acme & Sons")},
                       {"Tags", Value::TextList({"red", "blue"})},
                       {"Amount", Value::Number(1234.5)},
                       {"Qty", Value::Numbers({1, 2.5}, {{3, 4}})},
                       {"Due", Value::Time(exporttest::At("2004-06-01 13:45"))},
                       {"Window", Value::Times({exporttest::At("2004-06-01")},
                                               {{exporttest::At("2004-06-02 08:00"), exporttest::At("2004-06-03")}})}});
        AddNote(0x20, {{"Customer", Value::Text("<Beige>")},
                       {"Tags", Value::TextList({"green"})},
                       {"Amount", Value::Number(-7)},
                       {"Qty", Value::Numbers({}, {{1, 2}})},
                       {"Due", Value::Time(exporttest::At("2004-07-04 09:00"))},
                       {"Window", Value::Times({}, {{exporttest::At("2004-07-01"), exporttest::At("2004-07-02")}})}});
        // Empty lists, a missing item and a text that needs every entity.
        AddNote(0x30, {{"Customer", Value::Text("\"Cyan\" & 'Teal'")},
                       {"Tags", Value::TextList({})},
                       {"Amount", Value::Number(0)},
                       {"Qty", Value::Numbers({})},
                       {"Due", Value::Time(exporttest::At("2004-08-01 00:00"))},
                       {"Window", Value::Times({exporttest::At("2004-08-02")})}});
        SetView({kCategory, 0x20, 0x10, 0x30, 0x20});
        SetSelection({0x20, kCategory, 0x30, 0x10});
    }

    SweepRun RunExportView(const std::function<void()>& arm, uint16_t keptOrdinal = 0) {
        std::vector<DialogScript> script = {AboutOk()};
        if (scope_ == EXPORT_SCOPE_SELECTED) {
            script.push_back({IDD_EXPORT_OPTIONS, {Click(IDC_SELECTED_DOCUMENTS), Click(IDC_OPTIONS_OK)}});
        } else {
            script.push_back({IDD_EXPORT_OPTIONS, {Click(IDC_OPTIONS_OK)}});
        }
        arm();
        SweepRun run;
        run.outcome = Export(script);
        notescore::ClearFaults();
        ReleaseWhatTheCoreKept(keptOrdinal);
        run.auditClean = notescore::LibraryLeftNothing();
        if (!run.auditClean) {
            run.audit = notescore::AuditReport();
        }
        return run;
    }

    // A close, an end or a destroy that fails leaves its object with the core, which the
    // library asked once; the sweep ends it, and only that one.
    static void ReleaseWhatTheCoreKept(uint16_t ordinal) {
        for (const auto& object : notescore::LiveObjects()) {
            if (object.owner != notescore::Owner::Library) continue;
            if (ordinal == ORDINAL_NoteClose && object.kind == notescore::ObjectKind::Note) {
                NoteClose(object.handle);
            } else if (ordinal == ORDINAL_ComputeEnd && object.kind == notescore::ObjectKind::Computation) {
                ComputeEnd(object.handle);
            } else if (ordinal == ORDINAL_IdTableDestroy && object.kind == notescore::ObjectKind::IdTable) {
                IdTableDestroy(object.handle);
            }
        }
    }

    std::map<uint16_t, unsigned> CountCalls() {
        std::map<uint16_t, unsigned> counts;
        for (uint16_t ordinal : kOrdinals) counts[ordinal] = notescore::CallCount(ordinal);
        return counts;
    }

    uint16_t scope_ = EXPORT_SCOPE_ALL;
};

bool IsPrefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// How the filter must answer one failure.
struct Expected {
    Status status = 0;
    uint16_t message = 0;    // 0: none
    bool wholePage = false;  // the page is the clean page itself
    bool exactPage = false;  // the page is `page`
    std::string page;
    bool goesOn = false;  // the filter treats it as no failure: the page ends normally
};

TEST_F(FaultSweepTest, EveryCallFailedInTurn) {
    unsigned runs = 0;
    for (uint16_t scope : {uint16_t{EXPORT_SCOPE_ALL}, uint16_t{EXPORT_SCOPE_SELECTED}}) {
        SCOPED_TRACE(scope == EXPORT_SCOPE_ALL ? "all documents" : "selected documents");
        Prepare(scope);
        std::map<uint16_t, unsigned> before = CountCalls();
        notescore::StartTrace();
        SweepRun clean = RunExportView([] {});
        notescore::StopTrace();
        std::vector<notescore::TraceEvent> trace = notescore::Trace();
        std::map<uint16_t, unsigned> after = CountCalls();
        ASSERT_EQ(clean.outcome.status, 0);
        ASSERT_TRUE(clean.auditClean) << clean.audit;
        ASSERT_TRUE(clean.outcome.messages.empty());
        const std::string cleanPage = clean.outcome.page;
        ASSERT_TRUE(IsPrefix(kPageHead, cleanPage));
        ASSERT_EQ(std::count(cleanPage.begin(), cleanPage.end(), '\n'), 0);

        // Which item lookups ask for the item's value rather than whether the note has the
        // item, whose failure only means that it has not.
        std::set<unsigned> valueLookups;
        unsigned lookups = 0;
        for (const notescore::TraceEvent& event : trace) {
            if (event.ordinal != ORDINAL_ItemLookup) continue;
            ++lookups;
            if (event.asksValue) valueLookups.insert(lookups);
        }
        ASSERT_FALSE(valueLookups.empty());
        notescore::FormulaError compileError;
        notescore::CompileFormulaBytes(DecompileFailureText, &compileError);
        ASSERT_NE(compileError.status, 0);

        for (uint16_t ordinal : kOrdinals) {
            // Their results are never examined, and the core's failure of them is to do
            // nothing.
            if (ordinal == ORDINAL_OSUnlockHandle || ordinal == ORDINAL_OSFreeHandle) continue;
            unsigned calls = after[ordinal] - before[ordinal];
            for (unsigned nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE("operation " + std::to_string(ordinal) + ", call " + std::to_string(nth));
                Expected want;
                Status injected = ordinal == ORDINAL_TextListEntry ? kInjectedListEntry : kInjected;
                switch (ordinal) {
                    case ORDINAL_OSGetMessageRoutine: want.wholePage = true; break;  // nothing to show
                    case ORDINAL_OSLockHandle:
                        want.status = MSG_LOCK_FAILED;
                        want.message = MSG_LOCK_FAILED;
                        if (nth == 1) {  // the column array: the diagnostic and nothing else
                            want.exactPage = true;
                            want.page = "pColDesc este NULL";
                        }
                        break;
                    case ORDINAL_IdTableScan: want.goesOn = true; break;  // the scan ends early
                    case ORDINAL_IdTableDestroy: want.wholePage = true; break;
                    case ORDINAL_ItemValueToText: want.goesOn = true; break;  // an empty cell
                    case ORDINAL_ItemLookup:
                        if (valueLookups.count(nth)) {
                            want.status = injected;
                        } else {
                            want.goesOn = true;
                        }
                        break;
                    case ORDINAL_FormulaDecompile: want.status = compileError.status; break;
                    case ORDINAL_TextListEntry: want.status = injected & 0x3FFF; break;
                    case ORDINAL_NoteOpen:
                        want.status = injected;
                        want.message = MSG_OPEN_NOTE;
                        break;
                    case ORDINAL_NoteClose:
                        want.status = injected;
                        want.message = MSG_CLOSE_NOTE;
                        break;
                    default: want.status = injected; break;
                }
                // With the message's text unloadable too, the load-failure text shows instead.
                for (bool textFails : {false, true}) {
                    if (textFails && want.message == 0) continue;
                    SweepRun run;
                    Prepare(scope);
                    run = RunExportView(
                        [&] {
                            notescore::FailCall(ordinal, nth, injected);
                            if (textFails) notescore::FailCall(ORDINAL_OSLoadString, 1, 0);
                        },
                        ordinal);
                    ++runs;
                    const Outcome& got = run.outcome;
                    EXPECT_TRUE(run.auditClean) << run.audit;
                    EXPECT_EQ(got.status, want.status);
                    std::vector<std::string> messages;
                    if (want.message != 0) messages = {textFails ? "OSLoadString() ERROR\n" : Message(want.message)};
                    EXPECT_EQ(got.messages, messages);
                    if (want.exactPage) {
                        EXPECT_EQ(got.page, want.page);
                    } else if (want.wholePage) {
                        EXPECT_TRUE(got.page == cleanPage);
                    } else if (want.goesOn) {
                        EXPECT_TRUE(IsPrefix(kPageHead, got.page));
                        EXPECT_TRUE(got.page.size() >= kPageEnd.size() &&
                                    got.page.compare(got.page.size() - kPageEnd.size(), kPageEnd.size(), kPageEnd) ==
                                        0);
                    } else {
                        EXPECT_TRUE(IsPrefix(got.page, cleanPage)) << got.page.size() << " bytes";
                        EXPECT_LT(got.page.size(), cleanPage.size());
                    }
                }
            }
        }

        // Every lock of every handle the clean export locked yields null in turn.
        std::map<uint32_t, unsigned> locksOf;
        for (const auto& event : trace) {
            if (event.ordinal == ORDINAL_OSLockHandle) ++locksOf[event.handle];
        }
        for (const auto& [handle, locks] : locksOf) {
            for (unsigned nth = 1; nth <= locks; ++nth) {
                SCOPED_TRACE("lock " + std::to_string(nth) + " of handle " + std::to_string(handle));
                Prepare(scope);
                SweepRun run = RunExportView([&] { notescore::NullLock(handle, nth); });
                ++runs;
                EXPECT_TRUE(run.auditClean) << run.audit;
                EXPECT_EQ(run.outcome.status, MSG_LOCK_FAILED);
                EXPECT_EQ(run.outcome.messages, std::vector<std::string>{Message(MSG_LOCK_FAILED)});
                EXPECT_TRUE(IsPrefix(run.outcome.page, cleanPage) || run.outcome.page == "pColDesc este NULL");
            }
        }
    }
    RecordProperty("runs", static_cast<int>(runs));
    std::printf("fault sweep: %u runs\n", runs);
}

}  // namespace
