// A view of names in several scripts, through formulas that cut, count and change case: the
// page is UTF-8 through and through, and each cell shows whole characters.
#include <string>

#include "host_fixture.h"

namespace {

using hosttest::HostRun;
using hosttest::ProcessResult;
using hosttest::ReadFile;
using hosttest::RunProgram;

TEST_F(HostRun, NamesInEveryScriptExportAsUtf8WithWholeCharacters) {
    const std::string example = std::string(TABULOR_SOURCE_DIR) + "/examples/address-book.json";
    ProcessResult run = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "people").string(), example});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    const std::string page = ReadFile(dir_ / "people.html");
    EXPECT_EQ(hosttest::DataRows(page), 6);
    // iconv checks the bytes independently of the core: it fails at the first invalid one.
    ProcessResult check = RunProgram("/usr/bin/iconv", {"-f", "UTF-8", "-t", "UTF-8", (dir_ / "people.html").string()});
    EXPECT_EQ(check.exitStatus, 0) << check.err;
    for (const char* cell : {
             ">Jürgen Groß<",
             ">ÄW<",
             ">WEIẞ-MÜLLER<",
             ">Élodie Lefèvre<",
             ">saint-étienne<",
             ">ŻÓŁKIEWSKI<",
             ">łódź bałuty<",
             ">太山<",
             ">田…山田<",
             ">Οδυσσεας Ελυτης<",
             ">ΛΥΤ…ΗΣ<",
             ">14<",
             ">Łukasz Żółkiewski (Sprzedaż)<",
             ">Élodie Lefèvre/Ventes/Exemple<",
             ">Weiss-Mueller<",
             ">新宿<",
         }) {
        EXPECT_NE(page.find(cell), std::string::npos) << cell;
    }
    // The item column "Größe" shows the item that note 2 names "GRÖßE".
    EXPECT_NE(page.find(">Weiss-Mueller</font></td><td align='center'><font color='#4169E1'>M<"), std::string::npos);
}

}  // namespace
