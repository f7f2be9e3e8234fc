// The probe: the host's steps inside one process, with the load and the export timed apart.
#include "probe.h"
#include "clock.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "notescore/database.h"
#include "notescore/description.h"
#include "host_records.h"
#include "resource.h"
#include "win32emu/scripted_user.h"

namespace bench {
namespace {

using ExportViewFn = Status(NOTESAPI*)(void* view, uint16_t unused1, uint32_t module, uint32_t unused2, char* name);
using DllMainFn = int (*)(void* instance, uint32_t reason, void* reserved);

// The process's resident anonymous memory: the heap and the chunks the core maps for itself
// alike, so that the database counts whole whatever holds it.
double AnonymousMiB() {
    // Scans the status file line by line. The literal label in the sscanf pattern makes other
    // lines convert nothing, so the loop goes on to the next one. "RssAnon: 2048 kB" gives 2048
    // and so 2.0 MiB; with no such line, or no file, the result is 0.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(status);
    return static_cast<double>(kib) / 1024.0;
}

// Raised by CountMessage during the export and read by RunProbe after it, where one message is
// enough to fail the run.
int g_messages = 0;

void NOTESAPI CountMessage(const char* text, uint32_t) {
    ++g_messages;
    std::fprintf(stderr, "message from the filter: %s\n", text);
}

}  // namespace

// Each failing step returns at once with why filled and ok still false; ok is set only after the
// second load, so a failed result may carry the figures of the steps before it.
ProbeResult RunProbe(const std::string& description, const std::string& pageBase, const std::string& filterPath) {
    ProbeResult result;
    struct stat info {};
    if (stat(description.c_str(), &info) != 0) {
        result.why = description + ": cannot be read";
        return result;
    }
    result.fileBytes = static_cast<long>(info.st_size);

    notescore::LoadedDescription loaded;
    notescore::DescriptionError error;
    // Memory is read before the clock starts and again after the load time is taken, so reading
    // the status file is not counted as loading.
    double memoryBefore = AnonymousMiB();
    double start = Now();
    if (!notescore::LoadDescriptionFile(description, loaded, &error)) {
        result.why = error.ToString();
        return result;
    }
    result.loadSeconds = Now() - start;
    result.databaseMiB = AnonymousMiB() - memoryBefore;

    host::HostColumns columns;
    notescore::FormulaError formulaError;
    if (!columns.Build(loaded.columns, &formulaError, &loaded.compiledFormulas)) {
        result.why = formulaError.message;
        return result;
    }
    std::vector<uint8_t> record = host::BuildViewRecord(loaded, columns);

    // RTLD_NOW binds every symbol here, so an unresolved one fails the load and no lazy binding
    // falls into the timed export.
    void* module = dlopen(filterPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        result.why = dlerror();
        return result;
    }
    auto entry = reinterpret_cast<DllMainFn>(dlsym(module, "DllMain"));
    auto exportView = reinterpret_cast<ExportViewFn>(dlsym(module, "ExportView"));
    // DllMain runs only when both symbols were found. Reason 1 is the process attach, and a return
    // of 0 is reported with the same text as a missing symbol.
    if (entry == nullptr || exportView == nullptr || entry(module, 1, nullptr) == 0) {
        result.why = filterPath + ": not a filter (no DllMain or ExportView)";
        return result;
    }
    win32emu::SetScript({{IDD_ABOUT, {win32emu::Click(IDC_ABOUT_OK)}},
                         {IDD_EXPORT_OPTIONS, {win32emu::Click(IDC_ALL_DOCUMENTS), win32emu::Click(IDC_OPTIONS_OK)}}});
    notescore::BindMessageRoutine(CountMessage);
    // ExportView takes a writable char pointer, so the base name is copied. The six zero bytes end
    // it and leave room for five more characters and a null, as ".html" needs.
    std::vector<char> name(pageBase.begin(), pageBase.end());
    name.resize(pageBase.size() + 6, '\0');
    // A pointer does not fit the 32-bit module parameter of ExportView, so a token stands for it.
    uint32_t token = notescore::ModuleToken(module);

    start = Now();
    Status status = exportView(record.data(), 0, token, 0, name.data());
    result.exportSeconds = Now() - start;

    notescore::BindMessageRoutine(nullptr);
    // A message fails the run even when the call returned 0, so why can read "status 0"; the
    // message itself went to stderr.
    if (status != 0 || g_messages != 0) {
        result.why = "the export failed with status " + std::to_string(status);
        return result;
    }
    // The host drops the database before it exits: part of its whole run.
    start = Now();
    columns.Release();
    notescore::UnloadDescription(loaded);
    result.unloadSeconds = Now() - start;

    start = Now();
    if (!notescore::LoadDescriptionFile(description, loaded, &error)) {
        result.why = "the second load failed: " + error.ToString();
        return result;
    }
    result.reloadSeconds = Now() - start;
    notescore::UnloadDescription(loaded);
    result.ok = true;
    return result;
}

// Nine significant digits instead of the stream's default six, so short times keep their detail:
// 0.0123456789 is not cut to 0.0123457.
std::string ProbeText(const ProbeResult& r) {
    std::ostringstream out;
    out.precision(9);
    out << "ok=" << (r.ok ? 1 : 0) << "\nload_seconds=" << r.loadSeconds << "\nexport_seconds=" << r.exportSeconds
        << "\nunload_seconds=" << r.unloadSeconds << "\nreload_seconds=" << r.reloadSeconds
        << "\ndatabase_mib=" << r.databaseMiB << "\nfile_bytes=" << r.fileBytes << "\n";
    if (!r.ok) {
        out << "why=" << r.why << "\n";
    }
    return out.str();
}

// Lines without '=' and unknown keys are passed over. The split is at the first '=', so "why=a=b"
// gives the reason "a=b".
ProbeResult ParseProbeText(const std::string& text) {
    ProbeResult r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "ok") r.ok = value == "1";
        else if (key == "load_seconds") r.loadSeconds = std::atof(value.c_str());
        else if (key == "export_seconds") r.exportSeconds = std::atof(value.c_str());
        else if (key == "unload_seconds") r.unloadSeconds = std::atof(value.c_str());
        else if (key == "reload_seconds") r.reloadSeconds = std::atof(value.c_str());
        else if (key == "database_mib") r.databaseMiB = std::atof(value.c_str());
        else if (key == "file_bytes") r.fileBytes = std::atol(value.c_str());
        else if (key == "why") r.why = value;
    }
    // Covers text without an ok line, such as empty output: ok keeps its default of false and the
    // caller still gets a reason.
    if (!r.ok && r.why.empty()) {
        r.why = "the probe printed no result";
    }
    return r;
}

}  // namespace bench
