// The host as a user runs it: one table of runs, each with its exit status, what it must
// say on standard error and the page it must (or must not) leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host_fixture.h"

namespace {

using namespace hosttest;

// Each table entry fills these fields by position, so a new field belongs at the end with a
// default, as outContains has; inserted in the middle, it would shift the values of the entries
// below.
struct HostCase {
    const char* name;
    // May hold placeholders such as {dir} and {fixtures}; ExpandAll replaces them just before the
    // run, because the table is built before a test has its folder.
    std::vector<std::string> args;
    // In this table 0 goes with a finished export or the help, 1 with a failed export, 2 with a
    // usage mistake or a description that does not load, 3 with a filter that cannot be loaded and
    // 4 with Cancel.
    int exitStatus;
    std::vector<std::string> errContains;  // each must appear on standard error
    int rows;                              // data rows of {dir}/page.html, or kNoPage / kAnyPage
    // Texts that must appear on standard output. They are compared as written, without Expand, so
    // a placeholder here would not be replaced. The default lets entries that expect nothing there
    // leave the field out.
    std::vector<std::string> outContains = {};
};

// Must stay above kCases: the table copies this string while it is built, and objects of one
// source file are initialized in the order of their definitions. The {src} placeholder stays in
// the copies until Expand replaces it.
const std::string kSample = "{src}/examples/orders.json";

// The sample gives 48 rows for all documents and 8 for its selection, so the row count alone tells
// which scope was exported. Entries whose export fails after the filter has started mostly use
// kAnyPage, since a partial page may be left. Where a status is told in both forms the two must
// agree: 770 = 3 * 256 + 2 = 0x0302, and 1030 = 4 * 256 + 6 = 0x0406.
const HostCase kCases[] = {
    {"both scopes: all documents",
     {"--scope", "all", "-o", "{dir}/page", kSample},
     0,
     {"\"All documents\" chosen", "wrote {dir}/page.html: 48 data rows, 17 columns"},
     48},
    {"both scopes: the selection",
     {"--scope=selected", "--output={dir}/page", kSample},
     0,
     {"\"Selected documents\" chosen", "wrote {dir}/page.html: 8 data rows"},
     8},
    {"Cancel writes nothing",
     {"--cancel", "-o", "{dir}/page", kSample},
     4,
     {"closed with \"Cancel\"", "cancelled by the user: no page was written"},
     kNoPage},
    {"no answers and no terminal: Enter at each dialog",
     {"-o", "{dir}/page", kSample},
     0,
     {"standard input is not a terminal", "(OK at the About box, OK at the options dialog: all documents)",
      "dialog \"About Tabulor\" closed with \"OK\"", "48 data rows"},
     48},
    {"a name given with .html gets no second one",
     {"--scope", "all", "-o", "{dir}/page.html", kSample},
     0,
     {"wrote {dir}/page.html:"},
     48},
    {"a view without documents",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/empty_view.json"},
     0,
     {"0 data rows, 1 column"},
     0},
    {"a description with a mistake: line and column",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/bad_item.json"},
     2,
     {"{fixtures}/bad_item.json:4:35: unknown member \"money\" in an item value"},
     kNoPage},
    {"a description that does not exist",
     {"--scope", "all", "-o", "{dir}/page", "{dir}/none.json"},
     2,
     {"{dir}/none.json: cannot read the file: No such file or directory"},
     kNoPage},
    {"a description that is a folder",
     {"--scope", "all", "-o", "{dir}/page", "{dir}"},
     2,
     {"{dir}: cannot read the file: it is a folder"},
     kNoPage},
    {"a column formula that does not compile",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/broken_formula.json"},
     2,
     {"{fixtures}/broken_formula.json:3:89: the formula does not compile", "line 1, column 12"},
     kNoPage},
    {"a filter file that does not exist",
     {"--filter", "{dir}/none.so", "--scope", "all", "-o", "{dir}/page", kSample},
     3,
     {"cannot load the filter {dir}/none.so", "No such file or directory"},
     kNoPage},
    {"a filter file that is no module",
     {"--filter", kSample, "--scope", "all", "-o", "{dir}/page", kSample},
     3,
     {"cannot load the filter", "orders.json"},
     kNoPage},
    {"a module that is no filter",
     {"--filter", "{core}", "--scope", "all", "-o", "{dir}/page", kSample},
     3,
     {"the module has no DllMain entry"},
     kNoPage},
    {"a filter whose resource file is cut short",
     {"--filter", "{cut}", "--scope", "all", "-o", "{dir}/page", kSample},
     3,
     {"cannot load the filter {cut}: the resource file of {cut} is refused, at byte", "runs past the end of the file"},
     kNoPage},
    {"the filter's message: no selection list",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/null_selection.json"},
     1,
     {"message from the filter: Unable to access list of selected notes.",
      "export failed: the filter returned status 13185 (Unable to access list of selected notes.)"},
     kAnyPage},
    {"the filter's status: the page's folder does not exist",
     {"--scope", "all", "-o", "{dir}/no/such/folder/page", kSample},
     1,
     {"message from the filter: Unable to open ASCII output file.",
      "export failed: the filter returned status 13184 (Unable to open ASCII output file.)",
      "the page {dir}/no/such/folder/page.html cannot be created: no such folder: {dir}/no/such/folder"},
     kNoPage},
    {"the filter's status: the page's name is a folder",
     {"--scope", "all", "-o", "{dir}/folder", kSample},
     1,
     {"export failed: the filter returned status 13184",
      "the page {dir}/folder.html cannot be created: it is a folder"},
     kNoPage},
    {"usage: an output name that ends in a separator",
     {"--scope", "all", "-o", "{dir}/out/", kSample},
     2,
     {"--output \"{dir}/out/\" ends in a path separator: give a file name, e.g. \"{dir}/out/page\""},
     kNoPage},
    {"the filter's message and a core status: a document that is gone",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/missing_note.json"},
     1,
     {"message from the filter: Unable to open note.",
      "export failed: the filter returned status 770 = 0x0302 ERR_NOTE_NOT_FOUND (Note not found in the database)",
      "it stopped at document 0x8 (8), which could not be opened (1 document was written before it)",
      "{dir}/page.html is incomplete: it holds ", " (1 whole data row), what reached the file"},
     kAnyPage},
    {"the filter's message: more columns than it can export",
     {"--scope", "all", "-o", "{dir}/page", "{dir}/wide.json"},
     1,
     {"message from the filter: The view has more columns than can be exported (at most 289).",
      "export failed: the filter returned status 13191 (The view has more columns"},
     kAnyPage},
    {"a core status without a message: a formula fails on a document",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/failing_formula.json"},
     1,
     {"export failed: the filter returned status 1030 = 0x0406 ERR_FORMULA_TYPE",
      "it stopped at document 0x4 (4), column 1 \"Total\", in its formula: Amount + Name (the first document of "
      "the export)",
      "in Amount + Name: Amount is the number 3 here and Name is the text \"Ada\" here; \"+\" adds two numbers, "
      "joins two texts, or adds seconds to a time; to join a number or a time to text, convert it with @Text: "
      "@Text(Amount) + Name",
      "{dir}/page.html is incomplete: it holds 567 bytes (0 whole data rows), what reached the file before the "
      "filter stopped"},
     kAnyPage},
    {"a formula's type error from an item no document holds",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/missing_item_formula.json"},
     1,
     {"ERR_FORMULA_TYPE",
      "in Nett * 2: Nett is empty text here: this document has no item Nett; \"*\" takes two "
      "numbers"},
     kAnyPage},
    {"a division by zero in the third column of the second document",
     {"--scope", "all", "-o", "{dir}/page", "{fixtures}/division_by_zero.json"},
     1,
     {"ERR_FORMULA_DIVISION_BY_ZERO",
      "it stopped at document 0x20FE (8446), column 3 \"Share\", in its formula: Amount / Count (1 document was "
      "written before it)"},
     kAnyPage},
    {"usage: no description",
     {"--scope", "all"},
     2,
     {"no description file given", "Try 'tabulor-host --help'."},
     kNoPage},
    {"usage: a scope that does not exist",
     {"--scope", "some", kSample},
     2,
     {"--scope is \"all\" or \"selected\", not \"some\""},
     kNoPage},
    {"usage: an unknown option", {"--everything", kSample}, 2, {"unknown option \"--everything\""}, kNoPage},
    {"usage: Cancel and a scope at once", {"--cancel", "--scope", "all", kSample}, 2, {"contradict"}, kNoPage},
    {"help",
     {"--help"},
     0,
     {},
     kNoPage,
     {"Usage: tabulor-host [OPTIONS] DESCRIPTION.json", "Exit statuses:", "  4  the user pressed Cancel",
      "--no-warnings", "Example:"}},
};

// A view of 290 columns, one more than the filter's column table holds.
void WriteWideView(const fs::path& path) {
    // The stream is closed when the function returns, so the description is complete on disk
    // before the host is started.
    std::ofstream file(path);
    file << "{\"view\": {\"columns\": [";
    // The titles run from C0 to C289. The expected message says "at most 289", so 290 is the
    // smallest count that must be refused; if the filter's limit changes, this number and that
    // message change with it.
    for (int i = 0; i < 290; ++i) {
        // The comma goes before each column but the first, since JSON allows none after the last.
        // All columns show the same item, so a single document with one item is enough to fill
        // them.
        file << (i ? ", " : "") << "{\"title\": \"C" << i << "\", \"item\": \"Name\"}";
    }
    // One document is enough: the case is about the number of columns, and with a document present
    // it cannot be mistaken for an empty view.
    file << "]}, \"notes\": [{\"id\": 4, \"items\": {\"Name\": \"Ada\"}}]}";
}

// The cases share one folder and run one after another, so whatever a case needs on disk is made
// anew at the top of the loop.
TEST_F(HostRun, EachCaseEndsWithItsStatusAndSaysWhy) {
    for (const HostCase& c : kCases) {
        // Adds the case's name to each failure below; without it a failed check in the loop would
        // not say which entry it belongs to.
        SCOPED_TRACE(c.name);
        // A page left by the case before would fail a kNoPage entry, or pass for the page of a run
        // that wrote none.
        fs::remove_all(dir_);
        // Makes dir_ again together with a folder that bears a page's name: the entry with "-o
        // {dir}/folder" needs folder.html to be there already and to be no file. The other entries
        // do not touch it.
        fs::create_directories(dir_ / "folder.html");
        // Has to follow the wipe, which would delete it. It is written for each case, though just
        // the entry on too many columns reads it.
        WriteWideView(dir_ / "wide.json");
        ProcessResult run = RunProgram(TABULOR_HOST_PATH, ExpandAll(c.args));
        // A run that timed out has no exit status worth comparing. ASSERT leaves the whole test,
        // so the remaining cases are not run, while the EXPECT checks below report and go on.
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        for (const std::string& text : c.errContains) {
            // The expected text is expanded as the arguments were, so "wrote {dir}/page.html" is
            // sought with the real folder. Standard error is printed on failure, as it usually
            // holds the reason.
            EXPECT_NE(run.err.find(Expand(text)), std::string::npos) << "missing: " << Expand(text) << "\n" << run.err;
        }
        for (const std::string& text : c.outContains) {
            EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
        }
        // Checked for failed and cancelled runs as well as for good ones: an export that stops
        // halfway must still release what it opened.
        EXPECT_EQ(run.err.find("left Notes objects behind"), std::string::npos) << run.err;
        fs::path page = dir_ / "page.html";
        // Three outcomes: kNoPage demands that there is no page, a row count demands a page with
        // just that many rows, and kAnyPage checks neither, so a partial page may be there or not.
        if (c.rows == kNoPage) {
            EXPECT_FALSE(fs::exists(page));
        } else if (c.rows != kAnyPage) {
            // ASSERT, because the next line reads the file and a missing page should be reported
            // as such, not as a wrong number of rows.
            ASSERT_TRUE(fs::exists(page));
            EXPECT_EQ(DataRows(ReadFile(page)), c.rows);
        }
        // Guards the rule that ".html" is added only where it is lacking: "-o {dir}/page.html"
        // must give page.html. It costs nothing to check in the other cases too.
        EXPECT_FALSE(fs::exists(dir_ / "page.html.html"));
    }
}

// The default name: the description's, in the current folder.
TEST_F(HostRun, WithoutOutputThePageIsNamedAfterTheDescription) {
    fs::path description = dir_ / "contacts.json";
    // The copy gets a name of its own, so a page called contacts.html can only have been named
    // after the path given on the command line, not after the example it was copied from.
    fs::copy_file(fs::path(TABULOR_SOURCE_DIR) / "examples/minimal.json", description);
    fs::path here = fs::current_path();
    // The host inherits the current folder of the test process, and that is where a page without
    // --output goes. The folder given in the description's path is the same one here.
    fs::current_path(dir_);
    ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", description.string()});
    // The current folder belongs to the whole process, so it is put back right after the run,
    // before the checks and before other tests that may use relative paths.
    fs::current_path(here);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::string page = ReadFile(dir_ / "contacts.html");
    EXPECT_EQ(DataRows(page), 2);
    // The row count would also fit a page of empty cells; a name and a formatted amount show that
    // the documents' values reached it.
    EXPECT_NE(page.find("Ada Lovelace"), std::string::npos);
    EXPECT_NE(page.find("$1250.50"), std::string::npos);
}

// Warnings of the load: on standard error, one line each, before the dialogs; the exit
// status and the page are the same with --no-warnings, which leaves them out. The examples
// give none.
TEST_F(HostRun, WarningsGoToStandardErrorAndChangeNothingElse) {
    // The macro is a string literal joined to the file name by the compiler. The path is passed as
    // it stands, so the expected lines below can begin with the very same text.
    const std::string description = TABULOR_FIXTURES_DIR "/warnings.json";
    ProcessResult warned =
        RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "page").string(), description});
    // Has to be read before the second run, which writes its page to the same path.
    std::string warnedPage = ReadFile(dir_ / "page.html");
    ProcessResult quiet =
        RunProgram(TABULOR_HOST_PATH, {"--no-warnings", "--scope", "all", "-o", (dir_ / "page").string(), description});
    EXPECT_EQ(warned.exitStatus, 0) << warned.err;
    EXPECT_EQ(quiet.exitStatus, 0) << quiet.err;
    // Compares the whole text, not just the rows: --no-warnings may change nothing in the page.
    EXPECT_EQ(warnedPage, ReadFile(dir_ / "page.html"));
    // Each entry is a whole line including its line break, in the order of the columns. The loop
    // below relies on both to find the lines back to back.
    const std::string lines[] = {
        description +
            ":3:43: warning: column 1 \"Issued\": \"timeFormat\" changes nothing in a column that shows its "
            "item \"Issued\" as the core converts it; to format the item, write \"formula\": \"Issued\" in "
            "place of \"item\": \"Issued\"\n",
        description +
            ":4:35: warning: column 2 \"Customer\": no document holds the item \"Custmer\", so every cell of "
            "the column is empty; did you mean Customer?\n",
        description +
            ":5:35: warning: column 3 \"Twice\": the formula names Nett (at its line 1, column 18), an item "
            "no document holds, so it reads as empty text (\"\") in every document; did you mean Net?\n",
    };
    // The offset at which the next warning must begin. It starts at 0, so nothing may come before
    // the first warning.
    std::size_t at = 0;
    for (const std::string& line : lines) {
        std::size_t found = warned.err.find(line);
        ASSERT_NE(found, std::string::npos) << "missing: " << line << "\n" << warned.err;
        // Finding the line is not enough. If the first line is 200 characters long, the second
        // must be found at 200 exactly; text between them, or another order, gives a different
        // offset.
        EXPECT_EQ(found, at) << "the warnings come first, one line each\n" << warned.err;
        at = found + line.size();
    }
    EXPECT_EQ(quiet.err.find("warning"), std::string::npos) << quiet.err;
    // After the loop, at points just past the last warning. What follows must equal the whole
    // standard error of the quiet run, so the option takes out the warnings and nothing more.
    EXPECT_EQ(warned.err.substr(at), quiet.err);
    // The shipped examples are what users copy from, so a new warning that fires on one of them
    // shows up here.
    for (const char* example : {"/examples/orders.json", "/examples/minimal.json"}) {
        ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "example").string(),
                                                           std::string(TABULOR_SOURCE_DIR) + example});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << example << "\n" << run.err;
    }
}

// The mistakes that load but do not do what their writer meant, each said with its mend:
// load warnings (which --no-warnings leaves out) and the hints of the host's report (which
// it keeps). Neither changes the exit status or the page.
TEST_F(HostRun, HintsSayTheMendAndChangeNothingElse) {
    const struct {
        const char* name;
        std::string description;
        std::string scope;
        int exitStatus;
        int rows;
        // The full line expected on standard error, line break included. {file} stands for the
        // path of the description, which is known only once the test has its folder; hint lines
        // begin with the program's name and do not need it.
        std::string line;
        bool warning;  // left out by --no-warnings
    } cases[] = {
        {"an amount written as a JSON string under a number format",
         R"j({"view": {"columns": [{"title": "Net", "formula": "Net", "numberFormat": {"digits": 2}}]},
 "notes": [{"id": 4, "items": {"Net": 3}}, {"id": 8, "items": {"Net": "12.50"}}]})j",
         "all", 0, 2,
         "{file}:1:58: warning: column 1 \"Net\": \"numberFormat\" applies to numbers, but 1 of 2 documents hold Net "
         "as "
         "text (document 0x8 holds \"12.50\"), which the column shows as it is; write amounts as JSON numbers, without "
         "quotes (12.5, not \"12.5\")\n",
         true},
        {"an item only some documents lack, in arithmetic",
         R"j({"view": {"columns": [{"title": "Net", "formula": "Price - Discount"}]},
 "notes": [{"id": 4, "items": {"Price": 10, "Discount": 2}}, {"id": 8, "items": {"Price": 12}},
           {"id": 12, "items": {"Price": 12}}]})j",
         "all", 1, kAnyPage,
         "tabulor-host: hint: 2 of 3 documents lack Discount, which reads as empty text (\"\") there; to give such "
         "documents a value of their own, write the formula as @If(@IsAvailable(Discount); Price - Discount; ...), "
         "with "
         "their value in place of ...\n",
         false},
        {"an empty list written [] under @Sum",
         R"j({"view": {"columns": [{"title": "Total", "formula": "@Sum(Quantities)"}]},
 "notes": [{"id": 4, "items": {"Quantities": {"numbers": [1, 2]}}}, {"id": 8, "items": {"Quantities": []}}]})j",
         "all", 1, kAnyPage,
         "tabulor-host: hint: Quantities is an empty list in this document, and [] in a description is an empty text "
         "list; write {\"numbers\": []} for an empty number list, {\"times\": []} for an empty time list\n",
         false},
        {"the selected documents of a description without a selection",
         R"j({"view": {"columns": [{"title": "Net", "item": "Net"}]}, "notes": [{"id": 4, "items": {"Net": 3}}]})j",
         "selected", 0, 0,
         "tabulor-host: hint: the description's selection is empty (\"selection\" is [] or not given), so the page has "
         "no data rows; list the note IDs of the selected documents in \"selection\", or export all documents with "
         "--scope all\n",
         false},
        {"a selection of category entries only",
         R"j({"view": {"columns": [{"title": "Net", "item": "Net"}]},
 "notes": [{"id": 4, "items": {"Net": 3}}], "selection": ["0x80000004"]})j",
         "selected", 0, 0,
         "tabulor-host: hint: none of the 1 entry of the description's \"selection\" is a document (category entries "
         "get no row), so the page has no data rows; list the note IDs of the selected documents, or export all "
         "documents with --scope all\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir_ / "case.json").string();
        {
            // The inner block closes the stream, and so flushes it, before the host reads the
            // file.
            std::ofstream out(file);
            out << c.description;
        }
        // Indexed by the bool of the loop below: pages[0] is from the run with warnings, pages[1]
        // from the run with --no-warnings.
        std::string pages[2];
        for (bool quiet : {false, true}) {
            // Both runs write to the same path. Without this, a second run that wrote no page
            // would be judged by the page of the first.
            fs::remove(dir_ / "page.html");
            std::vector<std::string> args = {"--scope", c.scope, "-o", (dir_ / "page").string(), file};
            if (quiet) {
                args.insert(args.begin(), "--no-warnings");
            }
            ProcessResult run = RunProgram(TABULOR_HOST_PATH, args);
            EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
            const std::string line = Replace(c.line, "{file}", file);
            // The line must be there unless it is a warning and the run is quiet. A hint in the
            // quiet run gives !(true && false), so it must still appear; a warning there gives
            // !(true && true), so it must be absent.
            EXPECT_EQ(run.err.find(line) != std::string::npos, !(quiet && c.warning)) << line << "\n" << run.err;
            // A failed export may leave no page. That counts as empty text, so the comparison
            // after the loop also catches a page that just one of the two runs left.
            pages[quiet] = fs::exists(dir_ / "page.html") ? ReadFile(dir_ / "page.html") : "";
            if (c.rows != kAnyPage) {
                EXPECT_EQ(DataRows(pages[quiet]), c.rows);
            }
        }
        EXPECT_EQ(pages[0], pages[1]);
    }
}

// ---- a person at the terminal ----

struct TerminalCase {
    const char* name;
    // Each entry pairs a text of the drawn dialogs with the keys for that step. "\r" is Enter,
    // "\t" Tab, "\x1b" Escape, "\x03" Ctrl-C and "\x04" Ctrl-D; "\x1b[Z", "\x1b[A" and "\x1b[B"
    // are what a terminal sends for Shift-Tab, Up and Down.
    std::vector<hosttest::TypedKeys> keys;
    // Besides 0 and 4 as in the table above, 5 is for input that ends while a dialog is open and
    // 130 for Ctrl-C, the usual 128 plus the signal's number 2.
    int exitStatus;
    int rows;  // or kNoPage
    std::vector<std::string> shown;
    // False only where the run ends at the About box, so that the test does not look for the texts
    // of a dialog that was never reached.
    bool reachesOptions = true;  // the options dialog is drawn
};

// After a key that selects the second radio button, the next step names "(*) Selected documents",
// the mark drawn once the choice has moved. Where a key leaves the buttons as they were, the steps
// repeat "Export :".
const TerminalCase kTerminalCases[] = {
    {"Enter, then Selected documents and Enter",
     {{"About Tabulor", "\r"}, {"Export :", "2"}, {"(*) Selected documents", "\r"}},
     0,
     8,
     {"\"Selected documents\" chosen", "8 data rows"}},
    {"Enter twice: all documents", {{"About Tabulor", "\r"}, {"Export :", "\r"}}, 0, 48, {"48 data rows"}},
    {"the Cancel key", {{"About Tabulor", "o"}, {"Export :", "c"}}, 4, kNoPage, {"cancelled by the user"}},
    {"Escape changes nothing; leaving with the dialog open is a dialog error",
     {{"About Tabulor", "\r"}, {"Export :", "\x1b"}, {"Export :", "\x04"}},
     5,
     kNoPage,
     {"tabulor-host: input ended at dialog \"Tabulor for Lotus Notes\": nothing was exported"}},
    // Ctrl-C is read as a key, so the host, not the signal, ends the run and restores the terminal.
    {"Ctrl-C cancels: one line, status 130",
     {{"About Tabulor", "\r"}, {"Export :", "\x03"}},
     130,
     kNoPage,
     {"tabulor-host: interrupted (Ctrl-C) at dialog \"Tabulor for Lotus Notes\": nothing was exported"}},
    {"Ctrl-C at the About box", {{"About Tabulor", "\x03"}}, 130, kNoPage, {"interrupted (Ctrl-C)"}, false},
    // The focus starts on OK; Tab moves it to Cancel, Space presses the focused button.
    {"Tab to Cancel, then Space",
     {{"About Tabulor", " "}, {"Export :", "\t"}, {"Export :", " "}},
     4,
     kNoPage,
     {"closed with \"Cancel\""}},
    {"Tab round to OK: Shift-Tab back",
     {{"About Tabulor", "\r"}, {"Export :", "\t"}, {"Export :", "\x1b[Z"}, {"Export :", " "}},
     0,
     48,
     {"closed with \"OK\", \"All documents\""}},
    // Tab stops at the radio buttons once, on the chosen one: OK, Cancel, All documents, OK.
    {"Tab stops once at the radio buttons",
     {{"About Tabulor", "\r"}, {"Export :", "\t"}, {"Export :", "\t"}, {"Export :", "\t"}, {"Export :", " "}},
     0,
     48,
     {"closed with \"OK\", \"All documents\""}},
    {"Shift-Tab to the chosen radio button, Down to the next",
     {{"About Tabulor", "\r"}, {"Export :", "\x1b[Z"}, {"Export :", "\x1b[B"}, {"(*) Selected documents", "\r"}},
     0,
     8,
     {"\"Selected documents\" chosen"}},
    // An arrow onto a radio button chooses it, as in a group of radio buttons.
    {"Up arrow from OK chooses Selected documents",
     {{"About Tabulor", "\r"}, {"Export :", "\x1b[A"}, {"(*) Selected documents", "\r"}},
     0,
     8,
     {"\"Selected documents\" chosen"}},
};

TEST_F(HostRun, APersonAtTheTerminalAnswersTheRealDialogs) {
    for (const TerminalCase& c : kTerminalCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // No --scope and no --cancel here: either would answer the dialogs in the user's place.
        // Only the sample needs Expand, since the output path is built from dir_ directly.
        ProcessResult run = RunOnTerminal(TABULOR_HOST_PATH, {"-o", (dir_ / "page").string(), Expand(kSample)}, c.keys);
        ASSERT_FALSE(run.timedOut) << run.out;
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out;
        // The dialogs as the filter's resources describe them.
        for (const char* text : {"About Tabulor", "Tabulor for Lotus Notes V 2.0", "Tabulor for Lotus Notes",
                                 "Export :", "(*) All documents", "( ) Selected documents", "[[ OK ]]", "[ Cancel ]"}) {
            // Made a std::string so that the characters are compared; != on two char pointers
            // would compare addresses. When the options dialog is not reached, only the title of
            // the About box is required.
            if (!c.reachesOptions && std::string(text) != "About Tabulor") {
                continue;
            }
            // The list describes the dialog as first drawn: "All documents" is marked and OK, in
            // double brackets, has the focus. It stays valid for cases that change the choice
            // later, because run.out keeps the earlier drawings.
            EXPECT_NE(run.out.find(text), std::string::npos) << "not drawn: " << text << "\n" << run.out;
        }
        EXPECT_EQ(run.out.find("Help"), std::string::npos) << "the hidden Help button was drawn\n" << run.out;
        for (const std::string& text : c.shown) {
            EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
        }
        // Holds for each way out, Ctrl-C and ended input included: a host that left the terminal
        // in its key-by-key mode would spoil the user's shell.
        EXPECT_TRUE(run.terminalRestored);
        // With these two statuses the run breaks off inside a dialog, so the host gives its one
        // line and leaves out the report on the dialogs.
        if (c.exitStatus == 130 || c.exitStatus == 5) {
            EXPECT_EQ(run.out.find("what the dialogs did"), std::string::npos) << run.out;
        }
        fs::path page = dir_ / "page.html";
        if (c.rows == kNoPage) {
            EXPECT_FALSE(fs::exists(page));
        } else {
            // This table has no kAnyPage entries, so whatever is not kNoPage is a row count. An
            // entry with kAnyPage would need a branch of its own, as in the first test.
            EXPECT_EQ(DataRows(ReadFile(page)), c.rows);
        }
    }
}

}  // namespace

namespace {

// The README shows the minimal example for readers to copy; it must be the file itself.
TEST(HostDocs, TheMinimalExampleInTheReadmeIsTheExampleFile) {
    std::string guide = ReadFile(fs::path(TABULOR_SOURCE_DIR) / "README.md");
    // Takes the first json block of the README. Another such block placed above the minimal
    // example would be compared in its stead and fail the test.
    std::size_t start = guide.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // Skips the opening fence: three backticks, "json" and the line break make 8 characters. A
    // change to the marker sought above changes this number too.
    start += 8;
    // The search begins after the opening fence, or it would find that fence again and give an end
    // before the start.
    std::size_t end = guide.find("```", start);
    ASSERT_NE(end, std::string::npos);
    // The block keeps the line break before its closing fence, so the example file must end with
    // one as well. The comparison is exact: a difference in spacing alone fails it.
    EXPECT_EQ(guide.substr(start, end - start), ReadFile(fs::path(TABULOR_SOURCE_DIR) / "examples/minimal.json"));
}

}  // namespace
