// The host at a terminal: the dialogs on the terminal itself, the signals that end it, a
// narrow terminal, the progress line, and the order of what it says.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <utility>

#include "host_fixture.h"

namespace {

using namespace hosttest;

const std::string kSample = TABULOR_SOURCE_DIR "/examples/orders.json";

// Standard error into a file: the dialogs still show on the terminal, and the file gets
// only the host's lines.
TEST_F(HostRun, TheDialogsAreDrawnOnTheTerminalWhenStandardErrorIsAFile) {
    TerminalSetup setup;
    setup.errFile = (dir_ / "err.log").string();
    ProcessResult run = RunOnTerminal(TABULOR_HOST_PATH, {"-o", (dir_ / "page").string(), kSample},
                                      {{"About Tabulor", "\r"}, {"Export :", "\r"}}, setup);
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_NE(run.out.find("[[ OK ]]"), std::string::npos) << run.out;
    std::string err = ReadFile(dir_ / "err.log");
    EXPECT_NE(err.find("wrote " + (dir_ / "page.html").string() + ": 48 data rows"), std::string::npos) << err;
    EXPECT_EQ(err.find("[[ OK ]]"), std::string::npos) << err;
    EXPECT_EQ(run.out.find("wrote "), std::string::npos) << run.out;
}

// A signal sent while a dialog waits for a key (the terminal in raw mode) puts the
// terminal's line editing and echo back before the host ends by that signal, with one line
// naming the signal and the page it leaves unfinished.
TEST_F(HostRun, SignalsThatEndTheHostRestoreTheTerminal) {
    for (auto [sig, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        ProcessResult run = RunOnTerminal(TABULOR_HOST_PATH, {"-o", (dir_ / "page").string(), kSample},
                                          {{"About Tabulor", "\r"}, {"Export :", "", sig}});
        ASSERT_FALSE(run.timedOut) << run.out;
        EXPECT_EQ(run.signal, sig) << run.out;
        EXPECT_TRUE(run.terminalRestored);
        EXPECT_FALSE(fs::exists(dir_ / "page.html"));
        std::string line = std::string("tabulor-host: ended by ") + name +
                           " before the export finished: " + (dir_ / "page.html").string() + " was not written";
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    }
}

// A terminal narrower than the dialog gets a notice with the width needed, wrapped between
// words to the terminal's width, and the dialog as a list it can still be answered from.
TEST_F(HostRun, ANarrowTerminalShowsTheDialogAsAList) {
    TerminalSetup setup;
    setup.columns = 40;
    ProcessResult run = RunOnTerminal(TABULOR_HOST_PATH, {"-o", (dir_ / "page").string(), kSample},
                                      {{"About Tabulor", "\r"}, {"Export :", "\x1b[A"}, {"(*) Selected", "\r"}}, setup);
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    for (const char* text : {"(the terminal is 40 columns wide; this\r", "\ndialog needs 72: it is shown as a list)\r",
                             "\ndialog needs 50: it is shown as a list)\r", "== About Tabulor ==", "> [[ OK ]]",
                             "  ( ) Selected documents", "> (*) Selected documents", "8 data rows"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << "missing: " << text << "\n" << run.out;
    }
}

// A description of n documents with an item and a formula column.
void WriteManyNotes(const fs::path& path, int n) {
    std::ofstream file(path);
    file << "{\"view\": {\"columns\": [{\"title\": \"Name\", \"item\": \"Name\"}, "
            "{\"title\": \"Twice\", \"formula\": \"Amount * 2\"}]}, \"notes\": [";
    for (int i = 1; i <= n; ++i) {
        file << (i > 1 ? ", " : "") << "{\"id\": " << i * 4 << ", \"items\": {\"Name\": \"N" << i
             << "\", \"Amount\": " << i << "}}";
    }
    file << "]}";
}

// With the line's delay set to 0 every call of the core draws it; it is cleared before the
// host's last line, and never shown when standard error is not a terminal.
TEST_F(HostRun, ALongExportShowsProgressOnlyOnATerminal) {
    WriteManyNotes(dir_ / "many.json", 3000);
    setenv("TABULOR_PROGRESS_AFTER_MS", "0", 1);
    ProcessResult onTerminal = RunOnTerminal(
        TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "page").string(), (dir_ / "many.json").string()}, {});
    ProcessResult inLog = RunProgram(TABULOR_HOST_PATH,
                                     {"--scope", "all", "-o", (dir_ / "page").string(), (dir_ / "many.json").string()});
    unsetenv("TABULOR_PROGRESS_AFTER_MS");
    ASSERT_EQ(onTerminal.exitStatus, 0) << onTerminal.out;
    std::size_t shown = onTerminal.out.rfind(" of 3,000 documents written (");
    ASSERT_NE(shown, std::string::npos) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("documents/s", shown), std::string::npos) << onTerminal.out;
    std::size_t cleared = onTerminal.out.find("\r" + std::string(40, ' '), shown);
    std::size_t wrote = onTerminal.out.find("wrote ", shown);
    ASSERT_NE(wrote, std::string::npos) << onTerminal.out;
    EXPECT_LT(cleared, wrote) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("3,000 data rows"), std::string::npos) << onTerminal.out;
    EXPECT_EQ(inLog.exitStatus, 0) << inLog.err;
    EXPECT_EQ(inLog.err.find("documents written"), std::string::npos) << inLog.err;
}

// The rate is timed from the first document: the seconds a person spends at the dialogs do
// not count. At 3,000 documents after 3 s at the About box, a rate timed from the start
// could never pass 1,000 documents/s, whatever else the machine is doing; that is the bar,
// so a run slowed down by a busy machine still passes.
TEST_F(HostRun, TheProgressRateLeavesOutTheTimeAtTheDialogs) {
    WriteManyNotes(dir_ / "many.json", 3000);
    setenv("TABULOR_PROGRESS_AFTER_MS", "0", 1);
    hosttest::TypedKeys slowly{"About Tabulor", "\r"};
    slowly.delayMs = 3000;
    ProcessResult run =
        RunOnTerminal(TABULOR_HOST_PATH, {"-o", (dir_ / "page").string(), (dir_ / "many.json").string()},
                      {slowly, {"Export :", "\r"}});
    unsetenv("TABULOR_PROGRESS_AFTER_MS");
    ASSERT_EQ(run.exitStatus, 0) << run.out;
    std::size_t rates = 0;
    for (std::size_t at = run.out.find(" documents/s"); at != std::string::npos;
         at = run.out.find(" documents/s", at + 1)) {
        std::size_t start = run.out.find_last_of(' ', at - 1) + 1;
        std::string digits;
        for (char c : run.out.substr(start, at - start)) {
            if (c != ',') {
                digits += c;
            }
        }
        EXPECT_GT(std::stoul(digits), 1000u) << run.out.substr(start, at - start + 12);
        ++rates;
    }
    EXPECT_GT(rates, 0u) << run.out;
}

// Ctrl-C while the page is being written (a SIGINT to the host) says what the page holds, as a
// failed export does.
TEST_F(HostRun, AnInterruptedExportSaysHowManyBytesThePageHolds) {
    WriteManyNotes(dir_ / "many.json", 300000);
    setenv("TABULOR_PROGRESS_AFTER_MS", "0", 1);
    ProcessResult run = RunOnTerminal(TABULOR_HOST_PATH,
                                      {"--scope", "all", "-o", (dir_ / "page").string(), (dir_ / "many.json").string()},
                                      {{"documents written", "", SIGINT}});
    unsetenv("TABULOR_PROGRESS_AFTER_MS");
    ASSERT_EQ(run.signal, SIGINT) << run.out;
    std::string page = (dir_ / "page.html").string();
    std::string line = "tabulor-host: ended by SIGINT before the export finished: " + page +
                       " is incomplete: it holds " + std::to_string(fs::file_size(page)) +
                       " bytes, what the filter wrote before it stopped";
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
}

// A picture's name is drawn inside the picture's frame, broken onto two lines where the frame
// is narrow: each line that shows a name has the dialog's frame and the picture's, both sides.
TEST_F(HostRun, PictureNamesStayInsideTheirFrames) {
    ProcessResult run =
        RunOnTerminal(TABULOR_HOST_PATH, {"-o", (dir_ / "page").string(), kSample}, {{"About Tabulor", "\x03"}});
    ASSERT_FALSE(run.timedOut) << run.out;
    int namesShown = 0;
    std::size_t start = 0;
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        std::string line = run.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? run.out.size() : end + 1;
        if (line.find("[bitmap") == std::string::npos && line.find("105]") == std::string::npos) {
            continue;
        }
        ++namesShown;
        EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 4) << line;
    }
    EXPECT_EQ(namesShown, 3) << run.out;  // "[bitmap" and "105]" of the logo, "[bitmap 104]"
}

// What the host says comes in the order it happened: the dialogs' lines, then the filter's
// message, then the verdict.
TEST_F(HostRun, MessagesComeInTheOrderTheyHappened) {
    ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "page").string(),
                                                       TABULOR_FIXTURES_DIR "/missing_note.json"});
    EXPECT_EQ(run.exitStatus, 1);
    std::size_t about = run.err.find("dialog \"About Tabulor\" closed");
    std::size_t options = run.err.find("dialog \"Tabulor for Lotus Notes\" closed");
    std::size_t message = run.err.find("message from the filter: Unable to open note.");
    std::size_t verdict = run.err.find("export failed");
    ASSERT_NE(verdict, std::string::npos) << run.err;
    EXPECT_LT(about, options) << run.err;
    EXPECT_LT(options, message) << run.err;
    EXPECT_LT(message, verdict) << run.err;
}

}  // namespace
