// Whole exports of a generated view: 10,000 and 100,000 notes, five item columns and three
// formula columns, written to a page file, for all documents (the run builds an ID table in
// the core) and for a selection of every document (it builds none). Reports notes and cells
// per second, the process's peak memory, how much the peak grew during the exports (the
// database is built before the timing starts) and the heap still in use after them, so that
// memory that grows with the number of notes would show.
//
//   build/<dir>/bin/bench_export_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "host_records.h"
#include "notescore/timedate.h"
#include "notescore/value.h"
#include "ui/report_message.h"

namespace {

using notescore::ColumnDef;
using notescore::Value;

constexpr int kItemColumns = 5;
constexpr int kFormulaColumns = 3;

double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

TimeDate Day(int n) {
    notescore::CivilTime civil;
    civil.hasDate = true;
    civil.year = 2004;
    civil.month = 1 + n % 12;
    civil.day = 1 + n % 28;
    civil.hasTime = true;
    civil.hour = n % 24;
    civil.minute = n % 60;
    TimeDate t{};
    notescore::MakeTimeDate(civil, t);
    return t;
}

// A database of `notes` orders, a view listing them, and the view record's columns.
struct GeneratedView {
    uint32_t database = 0;
    uint16_t collection = 0;
    uint32_t selection = 0;
    host::HostColumns columns;

    GeneratedView(int notes, bool selectAll) {
        notescore::ResetCore();
        database = notescore::CreateDatabase("orders");
        std::vector<NoteId> entries;
        entries.reserve(static_cast<std::size_t>(notes));
        for (int i = 0; i < notes; ++i) {
            auto id = static_cast<NoteId>(4 * (i + 1));
            notescore::AddNote(database, id);
            notescore::AddItem(database, id, "Customer", Value::Text("Customer & Co " + std::to_string(i)));
            notescore::AddItem(database, id, "Price", Value::Number(1.25 * (i % 1000)));
            notescore::AddItem(database, id, "Quantity", Value::Number(i % 17));
            notescore::AddItem(database, id, "Due", Value::Time(Day(i)));
            notescore::AddItem(database, id, "Tags", Value::TextList({"red", "green", "<blue>"}));
            entries.push_back(id);
        }
        collection = notescore::CreateCollection(database, entries);
        selection = notescore::HostCreateIdTable(selectAll ? entries : std::vector<NoteId>{});
        const NumberFormat twoDecimals{{2, 1, 1, 0}};
        const TimeFormat isoDate{{4, 1, 0, 0}};
        columns.Build({
            {"Customer", "Customer", "", 0, {}, {}},
            {"Price", "Price", "", 0, twoDecimals, {}},
            {"Quantity", "Quantity", "", 0, {}, {}},
            {"Due", "Due", "", 0, {}, isoDate},
            {"Tags", "Tags", "", 0, {}, {}},
            {"Total", "", "Price * Quantity", 0, twoDecimals, {}},
            {"Name", "", "@UpperCase(Customer)", 0, {}, {}},
            {"Next week", "", "@Adjust(Due; 0; 0; 7; 0; 0; 0)", 0, {}, isoDate},
        });
    }
};

void BM_ExportView(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const bool selected = state.range(1) == EXPORT_SCOPE_SELECTED;
    GeneratedView view(notes, selected);
    host::ViewRecordFields fields;
    fields.database = view.database;
    fields.collection = view.collection;
    fields.selection = view.selection;
    fields.columnCount = view.columns.Count();
    fields.columnArray = view.columns.ArrayHandle();
    std::vector<uint8_t> record = host::BuildViewRecord(fields);
    std::string base =
        (std::filesystem::temp_directory_path() / ("tabulor-bench-" + std::to_string(getpid()))).string();
    MessageRoutine = nullptr;
    const double peakBefore = PeakRssMiB();
    const std::size_t heapBefore = mallinfo2().uordblks;
    for (auto _ : state) {
        ExportScope = selected ? EXPORT_SCOPE_SELECTED : EXPORT_SCOPE_ALL;
        std::vector<char> name(base.begin(), base.end());
        name.resize(base.size() + 6, '\0');
        Status status = RunExport(record.data(), 0, name.data());
        if (status != 0) {
            state.SkipWithError(("export failed with status " + std::to_string(status)).c_str());
            break;
        }
    }
    const double heapKept = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore);
    std::uintmax_t pageBytes = std::filesystem::file_size(base + ".html");
    std::filesystem::remove(base + ".html");
    if (!notescore::LibraryLeftNothing()) {
        state.SkipWithError(notescore::AuditReport().c_str());
    }

    const double exported = static_cast<double>(notes) * static_cast<double>(state.iterations());
    state.counters["notes/s"] = benchmark::Counter(exported, benchmark::Counter::kIsRate);
    state.counters["cells/s"] =
        benchmark::Counter(exported * (kItemColumns + kFormulaColumns), benchmark::Counter::kIsRate);
    state.counters["page_MiB"] = static_cast<double>(pageBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["rss_growth_in_exports_MiB"] = PeakRssMiB() - peakBefore;
    state.counters["heap_kept_after_exports_KiB"] = heapKept / 1024.0;
}

BENCHMARK(BM_ExportView)
    ->ArgNames({"notes", "selected"})
    ->ArgsProduct({{10000, 100000}, {EXPORT_SCOPE_ALL, EXPORT_SCOPE_SELECTED}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
