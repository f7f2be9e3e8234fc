// The client's side of one export: load the filter, build the view, answer the dialogs,
// call ExportView, and turn what happened into an exit status the user can act on.
#include "host_run.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "exit_status.h"
#include "messages.h"
#include "module.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "options.h"
#include "product.h"
#include "terminal.h"
#include "user_answers.h"
#include "view_setup.h"

namespace host {
namespace {

// The filter's export, as the platform contract fixes it.
using ExportViewFn = Status(NOTESAPI*)(void* view, uint16_t unused1, uint32_t module, uint32_t unused2,
                                       char* fileName);

// Room the filter needs after the name: ".html" and the terminator.
constexpr std::size_t kExtensionRoom = 5;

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

// Rows of the page: every "<tr>" but the title row's.
long CountDataRows(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return -1;
    }
    std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    long rows = 0;
    for (std::size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 4)) {
        ++rows;
    }
    return rows > 0 ? rows - 1 : 0;
}

void WarnAboutLeftovers() {
    if (!notescore::LibraryLeftNothing()) {
        Say("warning: the filter left Notes objects behind or misused handles:\n" + notescore::AuditReport());
    }
}

}  // namespace

int RunHost(const std::string& program, const std::vector<std::string>& args) {
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        Say(error);
        std::fprintf(stderr, "Try '%s --help'.\n", program.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(HelpText(program).c_str(), stdout);
        return kExitSuccess;
    }
    if (options.version) {
        std::printf("%s " TABULOR_VERSION_TEXT " (plays the Notes client for the " TABULOR_PRODUCT " export filter)\n",
                    program.c_str());
        return kExitSuccess;
    }

    std::string filterPath = options.filter.empty() ? DefaultFilterPath() : options.filter;
    void* module = LoadFilterModule(filterPath, error);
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

    PreparedView view;
    if (!view.Prepare(options.description, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }

    // The buffer the client's save dialog fills: the name and room for the extension.
    std::string name = FileNameForFilter(options);
    std::vector<char> fileName(name.size() + 1 + kExtensionRoom, '\0');
    name.copy(fileName.data(), name.size());

    AnswerMode mode = ChooseAnswerMode(options, InputIsTerminal());
    if (mode == AnswerMode::PressEnter) {
        Say("standard input is not a terminal and neither --scope nor --cancel was given: answering as a user "
            "pressing Enter at each dialog (OK at the About box, OK at the options dialog: all documents)");
    }
    uint32_t token = notescore::ModuleToken(module);
    notescore::BindMessageRoutine(ShowFilterMessage);
    PrepareUser(options, mode, module);
    Status status = exportView(view.Record(), 0, token, 0, fileName.data());
    DialogOutcome dialogs = FinishUser();
    notescore::BindMessageRoutine(nullptr);
    std::vector<std::string> messages = TakeShownMessages();
    WarnAboutLeftovers();
    std::string page(fileName.data());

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
    if (status != 0) {
        Say("export failed: the filter returned status " + DescribeStatus(status, token));
        return kExitExportFailed;
    }
    if (!messages.empty()) {
        Say("export failed: the filter returned 0 but showed " + std::to_string(messages.size()) +
            (messages.size() == 1 ? " message" : " messages") + "; " + page + " is incomplete");
        return kExitExportFailed;
    }
    long rows = CountDataRows(page);
    if (rows < 0) {
        Say("export failed: the filter returned 0 but " + page + " cannot be read");
        return kExitExportFailed;
    }
    Say("wrote " + page + ": " + std::to_string(rows) + (rows == 1 ? " data row" : " data rows") + ", " +
        std::to_string(view.ColumnCount()) + (view.ColumnCount() == 1 ? " column" : " columns"));
    return kExitSuccess;
}

}  // namespace host
