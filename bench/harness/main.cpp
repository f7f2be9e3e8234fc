// tabulor-bench: the export against sqlite3 -html on the same generated rows. See
// `tabulor-bench --help` (scripts/bench builds it and runs it).
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "core_cases.h"
#include "figures_block.h"
#include "generator.h"
#include "page_cells.h"
#include "probe.h"
#include "warnings_pass.h"

namespace bench {
namespace {

// Measures the export against sqlite3's HTML output and prints a Markdown table of medians and
// targets. The run command generates a description and a database with the same rows, checks that
// both pages hold the same cells, and only then times the programs in alternating child processes.
// Many of those children are this same program under another subcommand, which does one
// measurement and prints it as text for the parent to parse. Main therefore has to set the program
// folder before dispatching, and the text a subcommand prints has to stay in step with the code
// that reads it.
const char kHelp[] =
    "usage: tabulor-bench run [--notes N,N,...] [--runs N] [--work DIR] [--wine-host EXE]\n"
    "                         [--markdown FILE]\n"
    "       tabulor-bench probe DESCRIPTION PAGE [--filter PATH]\n"
    "       tabulor-bench generate NOTES VIEW DESCRIPTION [SQL]\n"
    "       tabulor-bench list-cell FORMULA ENTRIES\n"
    "       tabulor-bench warnings DESCRIPTION\n"
    "       tabulor-bench allocations\n"
    "\n"
    "run: generates N orders (default 10000,100000,1000000) as a database description and as a\n"
    "sqlite3 database with the same cells, checks that the host's page and sqlite3 -html's hold\n"
    "the same rows and cell texts, then times paired, interleaved runs (default 5 pairs) and\n"
    "prints medians: the export alone (load excluded) and the whole tabulor-host run against\n"
    "sqlite3's whole run, for 8 item columns and for 5 item + 3 formula columns; the load rate\n"
    "(first and again);\n"
    "the host's peak memory against the loaded database; the time per note at each N; a formula\n"
    "cell in a view of 256 columns against 8; a text-list result of 16,384 and 65,535 entries;\n"
    "@Unique and @Contains of 65,535 entries; keys a file may choose against friendly ones, paired\n"
    "(200,000 notes whose IDs share the note index's start places, and whose IDs a multiplicative\n"
    "hash sends to a few places, in descending view order, each against IDs in sequence; @Unique\n"
    "of 65,535 times whose raw bits are multiples of a standard set's bucket count); and with\n"
    "--wine-host, the Windows host under Wine at 100,000 notes against the native host (Wine and\n"
    "a display must be set up: scripts/bench does it). The programs are taken from the folder of tabulor-bench. With "
    "--markdown, the\n"
    "table and a line naming the machine, its load and the command also replace what stands\n"
    "between the two bench-figures marker lines of FILE (the README's).\n"
    "probe: loads the description and exports it to PAGE.html as the host does, and prints the\n"
    "load and export times apart; then drops the database and loads the description again.\n"
    "generate: writes NOTES orders as a description (and as SQL) with the VIEW: items, mixed,\n"
    "formulas:COLUMNS, or for the load's warnings missing:NAMES (the mixed view and a formula\n"
    "naming NAMES items no note holds), missing-columns:COLUMNS (item columns of such items) or\n"
    "long-names:LENGTH (each note holds an item of its own name LENGTH characters long, and a\n"
    "column names one no note holds); then ,shared-start (note IDs that fold to a few places of\n"
    "the note index's table) or ,small-products (IDs whose products with 2654435761 end in 19\n"
    "bits below a few dozen: a multiplicative hash's few places), and ,descending (the view's\n"
    "entries in descending ID order).\n"
    "allocations: the allocations of one cell of each formula of the mixed view.\n"
    "warnings: loads the description, then times the load's warnings pass apart (the index of\n"
    "its item names and the warnings, capped as the host prints them).\n";

// Set once at the start of Main, before a command is chosen. The functions that start the host or
// this program again build their paths from it, so they must not run earlier.
std::string g_bin;  // folder of this program and of the host and filter beside it

// Takes its argument by value because it sorts it; the callers' vectors keep their run order. With
// an even count the two middle values are averaged: 1, 2, 3, 10 gives 2.5. An empty vector gives
// 0, so a caller that divides by a median must have at least one run.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Ends the process with status 1, so callers need no error path of their own. Because it is marked
// noreturn, a function that returns a value, such as Main, may end in a call to it.
[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "tabulor-bench: %s\n", why.c_str());
    std::exit(1);
}

// Keeps the first three fields by looking for the third space. In "0.52 0.58 0.59 1/467 1234" the
// searches stop at 4, 9 and 14, and the first 14 characters are returned. With fewer than three
// spaces the text comes back whole.
std::string LoadAverage() {
    std::string text = ReadFile("/proc/loadavg");
    std::size_t cut = 0;
    for (int fields = 0; fields < 3 && cut != std::string::npos; ++fields) {
        cut = text.find(' ', cut + 1);
    }
    return cut == std::string::npos ? text : text.substr(0, cut);
}

// A shape, then the IDs' pattern and order if not the usual: "items,shared-start,descending".
bool ParseView(std::string text, GeneratedView& view) {
    // Options are taken off the end, one per pass, until the bare shape is left:
    // "items,shared-start,descending" first yields "descending", then "shared-start". If two ID
    // patterns are given, the one further left is applied last and stays. When the function
    // returns false, the view may already hold some of the options.
    for (std::size_t comma; (comma = text.rfind(',')) != std::string::npos; text.erase(comma)) {
        std::string option = text.substr(comma + 1);
        if (option == "shared-start") {
            view.ids = IdPattern::SharedStart;
        } else if (option == "small-products") {
            view.ids = IdPattern::SmallProducts;
        } else if (option == "descending") {
            view.descending = true;
        } else {
            return false;
        }
    }
    if (text == "items") {
        view.shape = ViewShape::Items;
    } else if (text == "mixed") {
        view.shape = ViewShape::Mixed;
    } else if (text.rfind("formulas:", 0) == 0) {
        view.shape = ViewShape::Formulas;
        // The 9 skips the length of "formulas:". Text that is not a number becomes 0 in atoi, and
        // the range check below then refuses it.
        view.columns = std::atoi(text.c_str() + 9);
        return view.columns > 0 && view.columns <= 289;
    } else if (text.rfind("missing:", 0) == 0 || text.rfind("missing-columns:", 0) == 0 ||
               text.rfind("long-names:", 0) == 0) {
        std::size_t colon = text.find(':');
        std::string kind = text.substr(0, colon);
        // One of the three prefixes has already matched, so what is neither of the first two kinds
        // must be long-names. The number after the colon lands in columns for all three, though it
        // counts names, counts columns or gives a length depending on the shape.
        view.shape = kind == "missing"           ? ViewShape::MissingNames
                     : kind == "missing-columns" ? ViewShape::MissingColumns
                                                 : ViewShape::LongNames;
        view.columns = std::atoi(text.c_str() + colon + 1);
        return view.columns > 0 && view.columns <= 65535;
    } else {
        return false;
    }
    return true;
}

// Joins names to the one folder that holds the generated files and pages. It neither creates nor
// removes that folder; Run does both.
struct Workspace {
    std::string dir;
    std::string Path(const std::string& name) const { return dir + "/" + name; }
};

// ---- the programs measured ----

ChildRun RunSqlite(const std::string& database, const GeneratedView& view, const std::string& page) {
    // The second argument sends sqlite3's standard output to the page file, so writing the page is
    // part of the time measured, as it is for the export.
    return RunChild({"sqlite3", "-html", database, SelectFor(view)}, page);
}

// The host writes its page to pageBase with ".html" added, which is the name the callers read and
// remove. Its standard output is dropped. The exit status is left for the caller to check.
ChildRun RunHost(const std::string& description, const std::string& pageBase) {
    return RunChild({g_bin + "/tabulor-host", "--scope", "all", "-o", pageBase, description}, "/dev/null");
}

// Passes the same arguments as RunHost, so that the two runs differ only in the build and in Wine
// itself. The time includes what the wine command needs to start the program.
ChildRun RunWineHost(const std::string& exe, const std::string& description, const std::string& pageBase) {
    return RunChild({"wine", exe, "--scope", "all", "-o", pageBase, description}, "/dev/null");
}

// Starts this program again as "probe", so that each measurement gets a fresh process and memory
// left from an earlier one cannot shorten its first load. The result comes back as the text that
// Main prints for that command; a failed probe ends the whole benchmark with the child's reason.
ProbeResult Probe(const std::string& description, const std::string& pageBase) {
    ChildRun run = RunChild({g_bin + "/tabulor-bench", "probe", description, pageBase});
    ProbeResult result = ParseProbeText(run.out);
    if (!result.ok) {
        Fail("probe of " + description + ": " + result.why);
    }
    return result;
}

// Compares the parsed rows and not the bytes, because the two programs write different markup
// around the cells. An unreadable page and a differing cell both end the program, so no figure is
// taken from pages that disagree. The column count printed is that of the first row, or 0 when
// there are no rows.
void CheckSameCells(const std::string& ourPage, const std::string& sqlitePage, const std::string& what) {
    Rows ours, theirs;
    std::string why;
    if (!FilterPageRows(ReadFile(ourPage), ours, why) || !SqlitePageRows(ReadFile(sqlitePage), theirs, why)) {
        Fail(what + ": " + why);
    }
    std::string difference = CompareRows(ours, theirs);
    if (!difference.empty()) {
        Fail(what + ": the pages differ: " + difference);
    }
    std::printf("checked %s: %zu rows of %zu cells, the same texts in both pages\n", what.c_str(), ours.size(),
                ours.empty() ? std::size_t{0} : ours.front().size());
}

// ---- the figures ----

struct ViewFigures {
    // Each vector gets one entry per run. Those of the whole host run (wholeRatio, hostSeconds,
    // hostPeak) stay empty when MeasureView is called without the host, and Median would then
    // report 0 for them.
    std::vector<double> exportRatio, wholeRatio, exportSeconds, loadSeconds, reloadSeconds, hostSeconds, sqliteSeconds,
        hostPeak;
    // This and fileBytes are overwritten in each run and hold the last probe's values, not
    // medians.
    double databaseMiB = 0;
    long fileBytes = 0;
};

struct Size {
    // One note count with its files and figures. The mixed figures stay empty when that view is
    // skipped for this count, and Run tests for that before printing their row. mixedDescription
    // holds a path even when no such file was written.
    int notes = 0;
    std::string description, mixedDescription, sqliteDb;
    ViewFigures items, mixed;
};

// Writes the inputs for one note count and fills in their paths. With mixed false the second
// description is not written, so MeasureView must not be asked for the mixed view of this size.
void Prepare(const Workspace& w, Size& size, bool mixed) {
    std::string n = std::to_string(size.notes);
    size.description = w.Path("items-" + n + ".json");
    size.mixedDescription = w.Path("mixed-" + n + ".json");
    size.sqliteDb = w.Path("orders-" + n + ".sqlite");
    std::string sql = w.Path("orders-" + n + ".sql");
    GeneratedView items, mixedView;
    mixedView.shape = ViewShape::Mixed;
    if (!WriteDescription(size.description, size.notes, items) ||
        (mixed && !WriteDescription(size.mixedDescription, size.notes, mixedView)) || !WriteSql(sql, size.notes)) {
        Fail("cannot write the generated files in " + w.dir);
    }
    // A folder given with --work may still hold the database of an earlier run, and the SQL
    // creates its table anew. Removing a file that does not exist is no error here.
    std::filesystem::remove(size.sqliteDb);
    // With -bail sqlite3 stops at the first failing statement, so that a partly filled table shows
    // up as a nonzero exit status. The SQL text is needed for this load alone and is removed
    // before the status is looked at.
    ChildRun load = RunChild({"sqlite3", "-bail", size.sqliteDb, ".read " + sql}, "/dev/null");
    std::filesystem::remove(sql);
    if (load.exitStatus != 0) {
        Fail("sqlite3 could not load " + sql + " (is sqlite3 installed? scripts/install-packages installs it)");
    }
    // The generated files go to the disk now, not while the timed runs write their pages.
    sync();
}

void MeasureView(const Workspace& w, const Size& size, const GeneratedView& view, bool withHost, int runs,
                 ViewFigures& figures) {
    // The shape of the view picks the description, while sqlite3 gets the same view as a query.
    // The two must match, or the check of the cells below fails.
    const std::string& description = view.shape == ViewShape::Mixed ? size.mixedDescription : size.description;
    const std::string label =
        (view.shape == ViewShape::Mixed ? "mixed view, " : "item view, ") + std::to_string(size.notes) + " notes";
    std::string ourBase = w.Path("page"), sqlitePage = w.Path("sqlite.html");
    // This first pair of runs is not timed. It gives the pages for the check, and it also means
    // the timed runs do not start with files that have not been read before.
    if (RunHost(description, ourBase).exitStatus != 0) {
        Fail("tabulor-host failed on " + description);
    }
    RunSqlite(size.sqliteDb, view, sqlitePage);
    CheckSameCells(ourBase + ".html", sqlitePage, label);
    for (int r = 0; r < runs; ++r) {
        // sqlite3 and the probe run back to back, and the ratio is taken within the pair. A slow
        // spell of the machine then tends to burden both sides, and the median of these ratios is
        // steadier than a ratio of times taken far apart.
        ChildRun sqlite = RunSqlite(size.sqliteDb, view, sqlitePage);
        ProbeResult probe = Probe(description, ourBase);
        figures.exportRatio.push_back(probe.exportSeconds / sqlite.seconds);
        figures.exportSeconds.push_back(probe.exportSeconds);
        figures.loadSeconds.push_back(probe.loadSeconds);
        figures.reloadSeconds.push_back(probe.reloadSeconds);
        figures.sqliteSeconds.push_back(sqlite.seconds);
        figures.databaseMiB = probe.databaseMiB;
        figures.fileBytes = probe.fileBytes;
        // The whole host run is set against the same sqlite3 run as the probe above, so both
        // ratios of a round share one divisor.
        if (withHost) {
            ChildRun host = RunHost(description, ourBase);
            if (host.exitStatus != 0) {
                Fail("tabulor-host failed on " + description);
            }
            figures.wholeRatio.push_back(host.seconds / sqlite.seconds);
            figures.hostSeconds.push_back(host.seconds);
            figures.hostPeak.push_back(host.peakMiB);
        }
    }
    std::filesystem::remove(ourBase + ".html");
    std::filesystem::remove(sqlitePage);
}

// Microseconds per formula cell in a view of `columns` formula columns; each view gets
// about `cells` cells, so that every export takes long enough to time.
std::vector<double> WideCells(const Workspace& w, int cells, const std::vector<int>& widths, int runs,
                              std::vector<std::vector<double>>& perCell) {
    std::vector<std::string> files;
    std::vector<int> notes;
    for (int columns : widths) {
        GeneratedView view;
        view.shape = ViewShape::Formulas;
        view.columns = columns;
        // Wider views get fewer notes: with 512,000 cells, 8 columns give 64,000 notes and 256
        // columns give 2,000. The lower bound of 1 keeps a view wider than the cell count from
        // having no notes.
        notes.push_back(std::max(1, cells / columns));
        files.push_back(w.Path("formulas-" + std::to_string(columns) + ".json"));
        if (!WriteDescription(files.back(), notes.back(), view)) {
            Fail("cannot write " + files.back());
        }
    }
    // Indexed by width first and run second, in the order of widths. The medians returned follow
    // the same order, which is how Run tells the two widths apart.
    perCell.assign(widths.size(), {});
    for (int r = 0; r < runs; ++r) {
        // Each run goes through all the widths before the next run begins, so that a change in the
        // machine's load falls on every width and not on one alone.
        for (std::size_t i = 0; i < widths.size(); ++i) {
            ProbeResult probe = Probe(files[i], w.Path("wide"));
            // Divides by the cells really generated, not by the requested number, since the
            // division above rounds down. An export of 0.256 s for 2,000 notes of 256 columns
            // gives 0.5 us a cell. The cast keeps the product out of int arithmetic.
            perCell[i].push_back(probe.exportSeconds * 1e6 / (static_cast<double>(notes[i]) * widths[i]));
        }
    }
    std::filesystem::remove(w.Path("wide.html"));
    for (const auto& file : files) {
        std::filesystem::remove(file);
    }
    std::vector<double> medians;
    for (const auto& values : perCell) {
        medians.push_back(Median(values));
    }
    return medians;
}

// Evaluates the cell in a child of its own for each run. resultEntries receives the number of
// entries the formula gave, as printed by the last run; callers use it to work out the time per
// entry. On failure the child prints its reason on standard output, which is why run.out goes into
// the message.
double ListCellSeconds(const std::string& formula, int entries, int runs, int& resultEntries) {
    std::vector<double> seconds;
    for (int r = 0; r < runs; ++r) {
        ChildRun run = RunChild({g_bin + "/tabulor-bench", "list-cell", formula, std::to_string(entries)});
        if (run.exitStatus != 0) {
            Fail("the cell " + formula + " of " + std::to_string(entries) + " entries failed: " + run.out);
        }
        double s = 0;
        // Reads the two values that the list-cell command prints, seconds and then entries.
        // Changing the order or form there means changing it here.
        if (std::sscanf(run.out.c_str(), "%lf %d", &s, &resultEntries) != 2) {
            Fail("list-cell printed no time");
        }
        seconds.push_back(s);
    }
    return Median(seconds);
}

// The load's warnings pass against the load, on generated descriptions that make it work
// hardest: medians of seconds.
struct WarningsCase {
    std::string what;
    int notes;
    GeneratedView view;
    // Text for the table's last column. Nothing compares the measured times with it.
    const char* target;
    double loadSeconds = 0, passSeconds = 0;
};

// Fills in the two medians of each case in place. Load and pass times come from the same child, so
// the share that Run prints relates two steps of the same processes. The cases use one file name
// in turn, and each description is removed before the next is written.
void MeasureWarnings(const Workspace& w, std::vector<WarningsCase>& cases, int runs) {
    for (WarningsCase& c : cases) {
        std::string file = w.Path("warnings.json");
        if (!WriteDescription(file, c.notes, c.view)) {
            Fail("cannot write " + file);
        }
        std::vector<double> load, pass;
        for (int r = 0; r < runs; ++r) {
            ChildRun run = RunChild({g_bin + "/tabulor-bench", "warnings", file});
            WarningsPassResult result = ParseWarningsPassText(run.out);
            if (run.exitStatus != 0 || !result.ok) {
                Fail("the warnings pass of " + c.what + " failed: " + run.out);
            }
            load.push_back(result.loadSeconds);
            pass.push_back(result.passSeconds);
        }
        c.loadSeconds = Median(load);
        c.passSeconds = Median(pass);
        std::filesystem::remove(file);
    }
}

// ---- keys a file chooses, against friendly ones ----

struct Paired {
    // Medians of the two sides. The ratio is therefore one of medians, unlike the sqlite3
    // comparison, which takes the median of the ratios of each pair.
    double friendly = 0, chosen = 0;
    double Ratio() const { return chosen / friendly; }
};

// Load and export of `notes` notes with the friendly IDs and with the chosen ones, in paired
// runs, once both pages are seen to be the same.
Paired LoadAndExport(const Workspace& w, int notes, const GeneratedView& friendly, const GeneratedView& chosen,
                     int runs) {
    const std::string friendlyFile = w.Path("friendly.json"), chosenFile = w.Path("chosen.json");
    if (!WriteDescription(friendlyFile, notes, friendly) || !WriteDescription(chosenFile, notes, chosen)) {
        Fail("cannot write the generated files in " + w.dir);
    }
    std::vector<double> friendlySeconds, chosenSeconds;
    for (int r = 0; r < runs; ++r) {
        ProbeResult a = Probe(friendlyFile, w.Path("friendly"));
        ProbeResult b = Probe(chosenFile, w.Path("chosen"));
        // The pages can be compared byte for byte because the IDs ascend in each pattern, so the
        // same notes come in the same order. The first run settles it; later runs repeat the same
        // input and skip the comparison.
        if (r == 0 && ReadFile(w.Path("friendly.html")) != ReadFile(w.Path("chosen.html"))) {
            Fail("the pages of the chosen IDs and of the IDs in sequence differ");
        }
        // Load and export are added within a run before the median is taken, so that the figure is
        // the middle of real totals and not a sum of two separate medians.
        friendlySeconds.push_back(a.loadSeconds + a.exportSeconds);
        chosenSeconds.push_back(b.loadSeconds + b.exportSeconds);
    }
    for (const char* name : {"friendly.json", "chosen.json", "friendly.html", "chosen.html"}) {
        std::filesystem::remove(w.Path(name));
    }
    return {Median(friendlySeconds), Median(chosenSeconds)};
}

// Asks ListCellSeconds for one run at a time so that the two formulas alternate. Letting it do all
// the runs of one formula first would lose the pairing. The entry counts are not needed here and
// are dropped.
Paired ListCells(const std::string& friendly, const std::string& chosen, int entries, int runs) {
    int resultEntries = 0;
    std::vector<double> friendlySeconds, chosenSeconds;
    for (int r = 0; r < runs; ++r) {
        friendlySeconds.push_back(ListCellSeconds(friendly, entries, 1, resultEntries));
        chosenSeconds.push_back(ListCellSeconds(chosen, entries, 1, resultEntries));
    }
    return {Median(friendlySeconds), Median(chosenSeconds)};
}

// Fixed, so these two comparisons do not change with --notes.
const int kChosenNotes = 200000;

// Kept in ascending order because BenchCommand compares it with the sizes after Run has sorted
// them. The defaults given in another order thus still count as the defaults, and --notes is left
// out of the printed command.
const std::vector<int> kDefaultSizes = {10000, 100000, 1000000};

// The scripts/bench command that gives a run of these options, for the figures' line.
std::string BenchCommand(const std::string& wineHost, int runs, const std::vector<int>& sizes) {
    std::string command = "scripts/bench";
    if (!wineHost.empty()) {
        command += " --wine";
    }
    command += " --runs " + std::to_string(runs);
    if (sizes != kDefaultSizes) {
        command += " --notes ";
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Only the items after the first get a comma before them: 20000 and 50000 become
            // "--notes 20000,50000".
            command += (i == 0 ? "" : ",") + std::to_string(sizes[i]);
        }
    }
    return command;
}

// Does the work in three stages: it reads the options, takes every measurement, and builds the
// table from the collected figures at the end. The table is not printed piecemeal, so a failure on
// the way ends the program without one.
int Run(const std::vector<std::string>& args) {
    std::vector<int> sizes = kDefaultSizes;
    int runs = 5;
    std::string workDir, wineHost, markdown;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns the argument after the current option and moves i on to it, so that the loop
        // does not take the value for an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                Fail(a + " needs a value");
            }
            return args[++i];
        };
        if (a == "--notes") {
            sizes.clear();
            std::string list = value();
            // The loop condition allows at to equal the length, so that an empty item after a last
            // comma is still seen: "10000," yields 10000 and then an empty text, which atoi turns
            // into 0 and which is refused. The way out of a valid list is the break at its last
            // item.
            for (std::size_t at = 0; at <= list.size();) {
                std::size_t comma = list.find(',', at);
                std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                int n = std::atoi(item.c_str());
                if (n <= 0) {
                    Fail("--notes takes positive counts separated by commas");
                }
                sizes.push_back(n);
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else if (a == "--runs") {
            runs = std::atoi(value().c_str());
            if (runs <= 0) Fail("--runs takes a positive count");
        } else if (a == "--work") {
            workDir = value();
        } else if (a == "--wine-host") {
            wineHost = value();
        } else if (a == "--markdown") {
            markdown = value();
        } else {
            Fail("unknown option " + a + " (see --help)");
        }
    }
    // Later code relies on this order: the last element of sizes and of measured is taken to be
    // the largest count.
    std::sort(sizes.begin(), sizes.end());
    std::string why;
    // Looked at before anything is measured, so that a file without a usable place for the figures
    // is reported now and not after a long run.
    if (!markdown.empty() && !CheckFiguresBlock(markdown, why)) {
        Fail("cannot write the figures into " + markdown + ": " + why);
    }
    Workspace w;
    if (workDir.empty()) {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tabulor-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) Fail("cannot make a work folder in /tmp");
        w.dir = pattern;
    } else {
        std::filesystem::create_directories(workDir);
        w.dir = std::filesystem::absolute(workDir).string();
    }
    std::string loadBefore = LoadAverage();
    std::printf("tabulor-bench: %d paired runs per case, work folder %s, load average %s\n", runs, w.dir.c_str(),
                loadBefore.c_str());
    std::fflush(stdout);

    std::vector<Size> measured;
    for (int notes : sizes) {
        Size size;
        size.notes = notes;
        // The mixed view is skipped for small counts unless the count is the only one given. With
        // the defaults 10,000 has no mixed figures; "--notes 5000" alone has them.
        bool mixed = notes >= 100000 || sizes.size() == 1;
        Prepare(w, size, mixed);
        GeneratedView items, mixedView;
        mixedView.shape = ViewShape::Mixed;
        MeasureView(w, size, items, true, runs, size.items);
        if (mixed) {
            MeasureView(w, size, mixedView, false, runs, size.mixed);
        }
        // No later step reads the mixed description. The item description and the database stay
        // until after the Wine comparison, which uses one of the descriptions again.
        std::filesystem::remove(size.mixedDescription);
        measured.push_back(std::move(size));
        std::fflush(stdout);
    }

    // The Windows host under Wine against the native host, on the same 100k description.
    std::vector<double> wineRatio;
    int wineNotes = 0;
    if (!wineHost.empty()) {
        // Takes the size of 100,000 notes if it was measured, otherwise the largest one. The
        // pointer into measured stays valid because nothing is added to the vector from here on.
        const Size* chosen = &measured.back();
        for (const Size& s : measured) {
            if (s.notes == 100000) chosen = &s;
        }
        wineNotes = chosen->notes;
        for (int r = 0; r < runs; ++r) {
            ChildRun native = RunHost(chosen->description, w.Path("native"));
            ChildRun wine = RunWineHost(wineHost, chosen->description, w.Path("wine"));
            if (native.exitStatus != 0 || wine.exitStatus != 0) {
                Fail("the host under Wine or the native host failed (exit " + std::to_string(wine.exitStatus) + ", " +
                     std::to_string(native.exitStatus) + ")");
            }
            // Windows text mode writes line ends as CR LF; the cells must be the same.
            std::string winePage = ReadFile(w.Path("wine.html"));
            // The algorithm std::remove moves the kept characters forward and returns their new
            // end; erase then cuts off the rest. The native page is left as it is, so a carriage
            // return there would count as a difference.
            winePage.erase(std::remove(winePage.begin(), winePage.end(), '\r'), winePage.end());
            if (r == 0 && ReadFile(w.Path("native.html")) != winePage) {
                Fail("the page written under Wine differs from the native page");
            }
            wineRatio.push_back(wine.seconds / native.seconds);
        }
        std::filesystem::remove(w.Path("native.html"));
        std::filesystem::remove(w.Path("wine.html"));
    }
    for (const Size& s : measured) {
        std::filesystem::remove(s.description);
        std::filesystem::remove(s.sqliteDb);
    }

    std::vector<std::vector<double>> perCell;
    // The order of the widths matters: wide[0] is the view of 8 columns and wide[1] that of 256,
    // and the table divides the second by the first.
    std::vector<double> wide = WideCells(w, 512000, {8, 256}, runs, perCell);
    int entries16k = 0, entries64k = 0, uniqueEntries = 0, containsEntries = 0;
    // Cells that took seconds each before the core was made linear get at most 3 runs.
    const int slowRuns = std::min(runs, 3);
    double list16k = ListCellSeconds("List", 16384, runs, entries16k);
    double list64k = ListCellSeconds("List", 65535, slowRuns, entries64k);
    // The formula joins two lists of 32,767 entries, which makes 65,534 in all, the number in the
    // table's row. uniqueEntries receives how many are left after duplicates are dropped.
    double unique = ListCellSeconds("@Unique(List : Other)", 32767, slowRuns, uniqueEntries);
    double contains = ListCellSeconds("@Contains(List; Other)", 65535, slowRuns, containsEntries);
    const int most = sizes.back();
    auto shape = [](ViewShape kind, int columns) {
        GeneratedView view;
        view.shape = kind;
        view.columns = columns;
        return view;
    };
    std::vector<WarningsCase> warningCases = {
        {"the mixed view, no mistakes", most, shape(ViewShape::Mixed, 8), "a few % of the load"},
        {"a formula naming 1,000 items no note holds", most, shape(ViewShape::MissingNames, 1000),
         "a few % of the load"},
        {"a formula naming 1,000 items no note holds", std::min(most, 100000), shape(ViewShape::MissingNames, 1000),
         "linear in items and names"},
        {"65,535 item columns of items no note holds", std::min(most, 10000), shape(ViewShape::MissingColumns, 65535),
         "linear in items and names"},
        {"a 20,000-character item name of its own in each note, one no note holds in a column", 100,
         shape(ViewShape::LongNames, 20000), "linear in items and names"},
    };
    MeasureWarnings(w, warningCases, slowRuns);
    GeneratedView inSequence, sharedStart, descending, productsDescending;
    sharedStart.ids = IdPattern::SharedStart;
    // Both sides of the second pair list their notes in descending order, so that the IDs are the
    // one thing that differs between them.
    descending.descending = productsDescending.descending = true;
    productsDescending.ids = IdPattern::SmallProducts;
    Paired clustered = LoadAndExport(w, kChosenNotes, inSequence, sharedStart, runs);
    Paired products = LoadAndExport(w, kChosenNotes, descending, productsDescending, runs);
    Paired strideTimes = ListCells("@Unique(Steps)", "@Unique(Strides)", 65535, runs);
    fflush(stdout);
    std::string loadAfter = LoadAverage();
    // Only the temporary folder made above is removed as a whole. A folder named with --work
    // belongs to the user and may hold other files, so it stays.
    if (workDir.empty()) {
        std::filesystem::remove_all(w.dir);
    }

    std::string table = "| what | figure | target |\n| --- | --- | --- |\n";
    // Appends one line to the table. The texts go in as they are, so a "|" in one of them would be
    // read as a column border.
    auto row = [&table](const std::string& what, const std::string& figure, const char* target) {
        table += "| " + what + " | " + figure + " | " + target + " |\n";
    };
    // Formats into 256 bytes, and snprintf cuts what does not fit, so long cell texts need a
    // larger buffer. The values go through C variadic arguments: their types must match the
    // format, and a std::string has to be passed as c_str().
    auto text = [](const char* format, auto... values) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, format, values...);
        return std::string(buffer);
    };
    for (const Size& s : measured) {
        row(text("export alone, item columns, %d notes", s.notes),
            text("%.2fx sqlite3's whole run (%.3f s against %.3f s)", Median(s.items.exportRatio),
                 Median(s.items.exportSeconds), Median(s.items.sqliteSeconds)),
            "<= 1.5x");
    }
    for (const Size& s : measured) {
        // An empty vector means the mixed view was not measured at this size; without the test the
        // row would show zeros.
        if (!s.mixed.exportRatio.empty()) {
            row(text("export alone, 5 item + 3 formula columns, %d notes", s.notes),
                text("%.2fx (%.3f s against %.3f s)", Median(s.mixed.exportRatio), Median(s.mixed.exportSeconds),
                     Median(s.mixed.sqliteSeconds)),
                "<= 3x");
        }
    }
    for (const Size& s : measured) {
        row(text("whole tabulor-host run, item columns, %d notes", s.notes),
            text("%.2fx (%.3f s against %.3f s)", Median(s.items.wholeRatio), Median(s.items.hostSeconds),
                 Median(s.items.sqliteSeconds)),
            "<= 2.5x");
    }
    const Size& largest = measured.back();
    // Megabytes of 1,000,000 bytes, while the memory figures below are in MiB. Dividing by a load
    // time gives the rate: 300 MB in 1.5 s is 200 MB/s.
    const double megabytes = static_cast<double>(largest.items.fileBytes) / 1e6;
    row(text("description load, %d notes (%.1f MB)", largest.notes, megabytes),
        text("%.0f MB/s loaded again in the process; %.0f MB/s the first time, into memory new to the process",
             megabytes / Median(largest.items.reloadSeconds), megabytes / Median(largest.items.loadSeconds)),
        ">= 200 MB/s (again)");
    row(text("host peak memory, %d notes", largest.notes),
        text("%.0f MiB, %.2fx the loaded database (%.0f MiB)", Median(largest.items.hostPeak),
             Median(largest.items.hostPeak) / largest.items.databaseMiB, largest.items.databaseMiB),
        "<= 1.3x");
    std::string scaling;
    for (const Size& s : measured) {
        // Time per note at each size, so linear growth shows as figures that stay level. An export
        // of 0.2 s for 100,000 notes gives 2.00 us. The comma is put in front of every item but
        // the first.
        scaling +=
            text("%s%d: %.2f", scaling.empty() ? "" : ", ", s.notes, Median(s.items.exportSeconds) * 1e6 / s.notes);
    }
    row("export alone per note, item columns (us)", scaling, "linear (within 10-20%)");
    row("a formula cell in a view of 256 columns",
        text("%.2f us, against %.2f us with 8 columns (%.2fx)", wide[1], wide[0], wide[1] / wide[0]), "<= 1.2x");
    row(text("a text-list formula result of %d entries", entries16k),
        text("%.4f s for one cell, %.3f us per entry", list16k, list16k * 1e6 / entries16k), "<= 0.1 us per entry");
    row(text("the same, %d entries", entries64k),
        text("%.4f s, %.3f us per entry", list64k, list64k * 1e6 / entries64k), "<= 0.1 us per entry");
    row(text("@Unique of 65,534 entries (%d distinct)", uniqueEntries), text("%.4f s for one cell", unique),
        "O(n log n) or better");
    row("@Contains of two lists of 65,535 entries", text("%.4f s for one cell", contains), "O(n log n) or better");
    for (const WarningsCase& c : warningCases) {
        row(text("load warnings, %d notes, %s", c.notes, c.what.c_str()),
            text("%.1f ms, %.1f%% of the load (%.3f s)", c.passSeconds * 1e3, 100 * c.passSeconds / c.loadSeconds,
                 c.loadSeconds),
            c.target);
    }
    row(text("load and export, %d notes whose IDs share the note index's start places", kChosenNotes),
        text("%.3f s, against %.3f s for IDs in sequence (%.2fx)", clustered.chosen, clustered.friendly,
             clustered.Ratio()),
        "<= 2x");
    row(text("load and export, %d notes in descending view order, IDs a multiplicative hash sends to a few places",
             kChosenNotes),
        text("%.3f s, against %.3f s for IDs in sequence, descending too (%.2fx)", products.chosen, products.friendly,
             products.Ratio()),
        "<= 2x");
    row("@Unique of 65,535 times whose raw bits are multiples of a standard set's bucket count",
        text("%.4f s, against %.4f s for consecutive times (%.2fx)", strideTimes.chosen, strideTimes.friendly,
             strideTimes.Ratio()),
        "<= 2x");
    if (!wineRatio.empty()) {
        row(text("Windows build under Wine, %d notes, whole run", wineNotes),
            text("%.2fx the native run", Median(wineRatio)), "<= 2x");
    }
    // Printed before the Markdown file is touched, so that the figures are not lost if writing it
    // fails.
    std::printf("\n%s\nload average before: %s, after: %s\n", table.c_str(), loadBefore.c_str(), loadAfter.c_str());
    if (!markdown.empty()) {
        std::string block = "The figures of one run on the development machine (" + MachineDescription() +
                            "; load average " + loadBefore + " at the start, " + loadAfter + " at the end), from `" +
                            BenchCommand(wineHost, runs, sizes) + "`:\n\n" + table;
        if (!WriteFiguresBlock(markdown, block, why)) {
            Fail("cannot write the figures into " + markdown + ": " + why);
        }
        std::printf("the figures are in %s\n", markdown.c_str());
    }
    return 0;
}

// Runs one subcommand and returns the exit status. Several of them are also the child side of a
// measurement in Run, so their output and status form a small protocol between two processes of
// this program.
int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    char self[PATH_MAX];
    // readlink does not end the text with a zero byte, so the string is built from the returned
    // length. If the link cannot be read, the name the program was started with is used instead.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string(argv[0]);
    g_bin = path.substr(0, path.rfind('/'));
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // Asked-for help goes to standard output with status 0. A call with no arguments is a
        // usage error: the same text goes to standard error with status 2.
        std::fputs(kHelp, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    // From here on the argument counts tested below leave out the command's own name.
    args.erase(args.begin());
    if (command == "run") {
        return Run(args);
    }
    if (command == "probe" && (args.size() == 2 || (args.size() == 4 && args[2] == "--filter"))) {
        std::string filter = args.size() == 4 ? args[3] : g_bin + "/tabulor.so";
        ProbeResult result = RunProbe(args[0], args[1], filter);
        // Printed even when the probe failed, because the parent process learns the reason by
        // parsing this text.
        std::fputs(ProbeText(result).c_str(), stdout);
        return result.ok ? 0 : 1;
    }
    if (command == "generate" && (args.size() == 3 || args.size() == 4)) {
        GeneratedView view;
        int notes = std::atoi(args[0].c_str());
        if (notes <= 0 || !ParseView(args[1], view)) {
            Fail(
                "generate NOTES items|mixed|formulas:COLUMNS|missing:NAMES|missing-columns:COLUMNS|long-names:LENGTH"
                "[,shared-start|,small-products][,descending] DESCRIPTION [SQL]");
        }
        if (!WriteDescription(args[2], notes, view) || (args.size() == 4 && !WriteSql(args[3], notes))) {
            Fail("cannot write the generated files");
        }
        return 0;
    }
    if (command == "warnings" && args.size() == 1) {
        WarningsPassResult result = RunWarningsPass(args[0]);
        // The reason for a failure also goes to standard output, since that is the stream
        // MeasureWarnings captures and puts into its message.
        std::fputs(result.ok ? WarningsPassText(result).c_str() : (result.why + "\n").c_str(), stdout);
        return result.ok ? 0 : 1;
    }
    if (command == "allocations") {
        for (const char* formula : {"@Text(Quantity)", "City + \" / \" + Product",
                                    "@If(Quantity > 10; \"bulk\"; Quantity > 5; \"medium\"; \"small\")"}) {
            std::printf("%.1f allocations per cell of %s\n", AllocationsPerCell(formula, 1000), formula);
        }
        std::printf("%.1f allocations per row of six item cells\n", AllocationsPerItemRow(1000));
        return 0;
    }
    if (command == "list-cell" && args.size() == 2) {
        int resultEntries = 0;
        std::string why;
        double seconds = TimeListCell(args[0], std::atoi(args[1].c_str()), resultEntries, why);
        // A negative time marks a failure. Its reason is printed on standard output, where
        // ListCellSeconds picks it up after seeing status 1.
        if (seconds < 0) {
            std::printf("%s\n", why.c_str());
            return 1;
        }
        // Nine decimals keep the time down to the nanosecond, so that a very short cell does not
        // reach the parent rounded to zero.
        std::printf("%.9f %d\n", seconds, resultEntries);
        return 0;
    }
    Fail("unknown command or wrong arguments: " + command + " (see --help)");
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
