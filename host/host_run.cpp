// The client's side of one export: load the filter, build the view, answer the dialogs,
// call ExportView, and turn what happened into an exit status the user can act on.
#include "host_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "exit_status.h"
#include "export_report.h"
#include "messages.h"
#include "module.h"
#include "notes_api.h"
#include "notescore/activity.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/description_warnings.h"
#include "number_text.h"
#include "notescore/status.h"
#include "options.h"
#include "out_of_memory.h"
#include "page_file.h"
#include "page_kind.h"
#include "page_pieces.h"
#include "product.h"
#include "progress_line.h"
#include "resource.h"
#include "terminal.h"
#include "user_answers.h"
#include "view_setup.h"

namespace host {
namespace {

// The filter's export, as the platform contract fixes it.
using ExportViewFn = Status(NOTESAPI*)(void* view, uint16_t unused1, uint32_t module, uint32_t unused2, char* fileName);

// Room the filter needs after the name for the page's extension (the terminator has its own).
constexpr std::size_t kExtensionRoom = sizeof(PAGE_FILE_SUFFIX) - 1;

void Say(const std::string& text) {
    std::fprintf(stderr, "tabulor-host: %s\n", text.c_str());
}

class LoadedModule {
public:
    explicit LoadedModule(void* module) : module_(module) {}
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule() { UnloadFilterModule(module_); }

private:
    void* module_;
};

// The documents an export in this scope writes: the distinct note IDs of the view, or of
// the selection, that are not category entries.
unsigned long DocumentsInScope(const notescore::LoadedDescription& loaded, ScopeAnswer scope) {
    std::vector<NoteId> ids = scope == ScopeAnswer::Selected ? notescore::IdTableContents(loaded.selection)
                                                             : notescore::CollectionEntries(loaded.collection);
    auto category = [](NoteId id) { return (id & NOTEID_NOT_A_DOCUMENT) != 0; };
    ids.erase(std::remove_if(ids.begin(), ids.end(), category), ids.end());
    std::sort(ids.begin(), ids.end());
    return static_cast<unsigned long>(std::unique(ids.begin(), ids.end()) - ids.begin());
}

// An export of the selected documents that wrote no row: the selection is empty, or holds
// category entries only. The page and the status stay as they are.
void HintAboutSelection(const notescore::LoadedDescription& loaded) {
    std::size_t entries = notescore::IdTableContents(loaded.selection).size();
    if (entries == 0) {
        Say("hint: the description's selection is empty (\"selection\" is [] or not given), so the page has no data "
            "rows; list the note IDs of the selected documents in \"selection\", or export all documents with "
            "--scope all");
    } else {
        Say("hint: none of the " + Grouped(entries) + (entries == 1 ? " entry" : " entries") +
            " of the description's \"selection\" is a document (category entries get no row), so the page has no "
            "data rows; list the note IDs of the selected documents, or export all documents with --scope all");
    }
}

// A description the host cannot even open, with the system's reason (the loader's own
// message tells a folder or a malformed file).
bool DescriptionReadable(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOMEM) {  // the C library's room for the stream
            throw std::bad_alloc();
        }
        error = path + ": cannot read the file: " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    return true;
}

bool ShowedMessage(const std::vector<std::string>& messages, Status number, uint32_t token) {
    char text[256];
    uint16_t length = OSLoadString(token, number, text, sizeof text - 1);
    return length != 0 && std::find(messages.begin(), messages.end(), std::string(text, length)) != messages.end();
}

std::string Bytes(std::uintmax_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// Everything the user needs after a failed export: the status and its meaning, why the page
// could not be created, where the export stopped, what to do, and what the page holds.
void ReportFailure(Status status, const std::vector<std::string>& messages, const notescore::ExportActivity& activity,
                   const PreparedView& view, const PageSnapshot& page, uint32_t token,
                   const notescore::ItemNameIndex* names, bool openFailedForMemory) {
    if (status == 0 && messages.empty()) {
        Say("export failed: memory ran out in a Notes operation of the export, whose failure the filter may have "
            "taken for a missing value or an empty cell");
    } else if (status != 0) {
        Say("export failed: the filter returned status " + DescribeStatus(status, token));
    } else {
        Say("export failed: the filter returned 0 but showed " + std::to_string(messages.size()) +
            (messages.size() == 1 ? " message" : " messages"));
    }
    if (status == MSG_OPEN_OUTPUT_FILE) {
        Say("the page " + page.Path() + " cannot be created: " +
            (openFailedForMemory ? "memory ran out as the filter opened it (" + std::string(std::strerror(ENOMEM)) +
                                       "); free memory or raise the limit (ulimit -v), and export again"
                                 : WhyPageCannotBeCreated(page.Path())));
    }
    StopPlace place;
    place.status = status;
    place.activity = activity;
    place.columns = &view.Loaded().columns;
    place.closeFailed = ShowedMessage(messages, MSG_CLOSE_NOTE, token);
    place.database = view.Loaded().database;
    place.names = names;
    for (const std::string& line : DescribeStopPlace(place)) {
        Say(line);
    }
    if (const char* advice = FilterStatusAdvice(status)) {
        Say(advice);
    }
    if (activity.memoryRanOut > 0) {
        Say("memory ran out in " + std::to_string(activity.memoryRanOut) +
            (activity.memoryRanOut == 1 ? " Notes operation" : " Notes operations") +
            " of the export: free memory or raise the limit (ulimit -v), and export again");
    }
    if (page.WrittenSince()) {
        long rows = page.WholeDataRows();
        std::string whole = rows < 0    ? ""
                            : rows == 1 ? " (1 whole data row)"
                                        : " (" + std::to_string(rows) + " whole data rows)";
        Say(page.Path() + " is incomplete: it holds " + Bytes(page.Bytes()) + whole +
            ", what reached the file before the filter stopped");
    } else if (page.NotAFile()) {
        Say(page.Path() + " is a device, not a file: what it took before the filter stopped is incomplete");
    }
}

// --help and --version write to standard output: a write that fails (a full disk, a closed
// pipe) is a failed run, not a silent success.
int FinishStandardOutput(const char* what) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Say(std::string("cannot write ") + what + " to standard output: " + std::strerror(errno));
        return kExitExportFailed;
    }
    return kExitSuccess;
}

void WarnAboutLeftovers() {
    if (!notescore::LibraryLeftNothing()) {
        Say("warning: the filter left Notes objects behind or misused handles:\n" + notescore::AuditReport());
    }
}

// The lines of each kind of load warning the host prints; the rest are counted in one line.
constexpr std::size_t kWarningLinesPerKind = 10;

// The load's warnings, after a progress line while a large file is checked. A signal while
// they are made or printed is told as one during the load.
// The index of the item names it makes is kept for the hints of a failed export.
void SayWarnings(const std::string& description, const notescore::LoadedDescription& loaded,
                 notescore::ItemNameIndex& names) {
    SetLoadOnSignal(description.c_str());
    ProgressLine progress(ErrorIsTerminal());
    names = notescore::ItemNameIndex(loaded.database, [&progress](std::size_t done, std::size_t total) {
        progress.Show(done, total, "documents checked for the warnings of the load");
    });
    progress.Finish();
    for (const notescore::DescriptionWarning& warning :
         notescore::DescriptionWarnings(loaded, names, kWarningLinesPerKind)) {
        std::fprintf(stderr, "%s\n", warning.ToString(description).c_str());
    }
    std::fflush(stderr);
    SetLoadOnSignal(nullptr);
}

int RunSteps(const std::string& program, const std::vector<std::string>& args) {
    PrepareProcessSignals();
    SetStepForMemoryReport("reading the command line");
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        Say(error);
        std::fprintf(stderr, "Try '%s --help'.\n", program.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(HelpText(program).c_str(), stdout);
        return FinishStandardOutput("the help");
    }
    if (options.version) {
        std::printf("%s " TABULOR_VERSION_TEXT " (plays the Notes client for the " TABULOR_PRODUCT " export filter)\n",
                    program.c_str());
        return FinishStandardOutput("the version");
    }

    // A page that cannot be written as a file is refused before anything is loaded.
    const std::string name = FileNameForFilter(options);
    const std::string pageName = name + PAGE_FILE_SUFFIX;
    PageJudgement judged = JudgePage(pageName);
    if (judged.kind == PageKind::Refused) {
        Say("the page " + pageName + " cannot be written there: " + judged.why);
        return kExitUsage;
    }

    SetStepForMemoryReport("loading the filter");
    std::string filterPath = options.filter.empty() ? DefaultFilterPath() : options.filter;
    void* module = LoadFilterModule(filterPath, error);
    if (module == nullptr && LoaderRanOutOfMemory()) {
        throw std::bad_alloc();
    }
    if (module == nullptr) {
        Say("cannot load the filter " + filterPath + ": " + error);
        return kExitFilterNotLoadable;
    }
    LoadedModule moduleGuard(module);
    auto exportView = reinterpret_cast<ExportViewFn>(FindExport(module, "ExportView", error));
    if (exportView == nullptr) {
        Say("the filter " + filterPath + " has no ExportView export: " + error);
        return kExitFilterNotLoadable;
    }

    SetStepForMemoryReport("loading the description");
    StartReadyingDialogs();
    PreparedView view;
    SetLoadOnSignal(options.description.c_str());
    bool prepared = DescriptionReadable(options.description, error) && view.Prepare(options.description, error);
    SetLoadOnSignal(nullptr);
    if (!prepared) {
        if (view.RanOutOfMemory()) {
            Say(error + "; free memory or raise the limit (ulimit -v), or load a smaller description");
            return kExitOutOfMemory;
        }
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }
    notescore::ItemNameIndex names;
    SetStepForMemoryReport("preparing the export");
    if (options.warnings) {
        SayWarnings(options.description, view.Loaded(), names);
    }

    // The buffer the client's save dialog fills: the name and room for the extension.
    std::vector<char> fileName(name.size() + 1 + kExtensionRoom, '\0');
    name.copy(fileName.data(), name.size());
    PageSnapshot pageBefore(pageName);

    AnswerMode mode = ChooseAnswerMode(options, InputIsTerminal());
    if (mode == AnswerMode::PressEnter) {
        Say("standard input is not a terminal and neither --scope nor --cancel was given: answering as a user "
            "pressing Enter at each dialog (OK at the About box, OK at the options dialog: all documents)");
    }
    uint32_t token = notescore::ModuleToken(module);
    notescore::BindMessageRoutine(ShowFilterMessage);
    PrepareUser(options, mode, module);
    ProgressLine progress(ErrorIsTerminal());
    progress.SetTotalSource([&view] { return DocumentsInScope(view.Loaded(), ScopeChosen()); });
    notescore::ResetActivity();
    progress.Start();
    SetPageOnSignal(pageName.c_str());
    SetPageForMemoryReport(pageName.c_str());
    NoteExportRunning();
    Status status = exportView(view.Record(), 0, token, 0, fileName.data());
    NoteExportReturned(status);
    SetPageOnSignal(nullptr);
    progress.Finish();
    const ScopeAnswer scope = ScopeChosen();  // before the dialogs' record is ended
    const notescore::ExportActivity activity = notescore::LastActivity();
    DialogOutcome dialogs = FinishUser();
    notescore::BindMessageRoutine(nullptr);
    std::vector<std::string> messages = TakeShownMessages();
    const bool openFailedForMemory = status == MSG_OPEN_OUTPUT_FILE && ErrnoAtLastMessage() == ENOMEM;
    const bool memoryRanOut = activity.memoryRanOut > 0 || status == notescore::ERR_NO_MEMORY ||
                              MessageLostForMemory() || openFailedForMemory;
    WarnAboutLeftovers();
    std::string page(fileName.data());

    if (dialogs.outOfMemory) {
        Say("out of memory: a dialog could not be shown for want of memory; free memory or raise the limit "
            "(ulimit -v), and run again");
        if (status != 0 || !messages.empty() || memoryRanOut) {
            ReportFailure(status, messages, activity, view, pageBefore, token, options.warnings ? &names : nullptr,
                          openFailedForMemory);
        } else if (pageBefore.WrittenSince() || pageBefore.NotAFile()) {
            // The filter exports whatever scope its options dialog left, All documents when
            // the dialog was never shown: the page is whole, but perhaps not the one asked for.
            unsigned long rows = activity.notesOpened;
            bool all = rows == DocumentsInScope(view.Loaded(), ScopeAnswer::All);
            bool asked = !options.cancel && all == (options.scope != ScopeAnswer::Selected);
            std::string held = page + " holds " + (all ? "all documents of the view" : "the selected documents") +
                               " (" + Grouped(rows) + (rows == 1 ? " data row)" : " data rows)");
            Say(asked
                    ? held + ", as asked"
                    : held +
                          ": the options dialog could not be shown or answered, so the filter kept the scope it had, " +
                          (options.cancel ? "although Cancel was asked for" : "not the selected documents asked for"));
        }
        return kExitOutOfMemory;
    }
    if (!dialogs.problems.empty()) {
        for (const std::string& problem : dialogs.problems) {
            Say("dialog error: " + problem);
        }
        return kExitDialogError;
    }
    if (dialogs.cancelled) {
        if (status != 0) {
            Say("the filter returned " + DescribeStatus(status, token) + " after Cancel");
        }
        Say("cancelled by the user: no page was written");
        return kExitCancelled;
    }
    if (status != 0 || !messages.empty() || memoryRanOut) {
        ReportFailure(status, messages, activity, view, pageBefore, token, options.warnings ? &names : nullptr,
                      openFailedForMemory);
        return memoryRanOut ? kExitOutOfMemory : kExitExportFailed;
    }
    // A device keeps nothing to look at: the filter's status and its writes tell.
    if (!pageBefore.WrittenSince() && !pageBefore.NotAFile()) {
        Say("export failed: the filter returned 0 but wrote no page " + page);
        return kExitExportFailed;
    }
    // Every document the filter opened got its row: the export went through to the end.
    unsigned long rows = activity.notesOpened;
    Say("wrote " + page + ": " + Grouped(rows) + (rows == 1 ? " data row" : " data rows") + ", " +
        std::to_string(view.ColumnCount()) + (view.ColumnCount() == 1 ? " column" : " columns"));
    if (rows == 0 && scope == ScopeAnswer::Selected) {
        HintAboutSelection(view.Loaded());
    }
    return kExitSuccess;
}

}  // namespace

int RunHost(const std::string& program, const std::vector<std::string>& args) {
    SetStepForMemoryReport(nullptr);
    SetPageForMemoryReport(nullptr);
    try {
        return RunSteps(program, args);
    } catch (const std::bad_alloc&) {
        // What was taken is given back on the way here; the line asks for no more.
        std::fflush(stderr);
        return ReportHostOutOfMemory();
    }
}

}  // namespace host
