// The exported sample in a real browser: headless Chromium parses the page and runs whatever
// scripts it would run; the DOM it dumps must hold the title row, one row per document, the
// cells' texts, and the hostile customer as plain text that ran nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "process_runner.h"

namespace {

namespace fs = std::filesystem;
using hosttest::ProcessResult;
using hosttest::RunProgram;

std::string ReadFile(const fs::path& path) {
    return hosttest::ReadWholeFile(path.string());
}

// The parts of text between each open (up to its '>') and the next close.
std::vector<std::string> Elements(const std::string& text, const std::string& open, const std::string& close) {
    std::vector<std::string> parts;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        std::size_t start = text.find('>', at);
        std::size_t end = text.find(close, start);
        if (start == std::string::npos || end == std::string::npos) {
            break;
        }
        parts.push_back(text.substr(start + 1, end - start - 1));
        at = end;
    }
    return parts;
}

// The text a reader sees: tags dropped, the serializer's entities read back.
std::string TextOf(const std::string& markup) {
    std::string text;
    bool inTag = false;
    for (char c : markup) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            text += c;
        }
    }
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},  {"&gt;", ">"},   {"&quot;", "\""},
                                                            {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, std::strlen(entity), character);
        }
    }
    return text;
}

std::vector<std::string> CellTexts(const std::string& row) {
    std::vector<std::string> cells;
    for (const std::string& cell : Elements(row, "<td", "</td>")) {
        cells.push_back(TextOf(cell));
    }
    return cells;
}

class SamplePageInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(TABULOR_CHROMIUM).empty() || access(TABULOR_CHROMIUM, X_OK) != 0) {
            GTEST_SKIP() << "no chromium installed here: the browser check needs Debian's chromium package";
        }
        std::string pattern = (fs::temp_directory_path() / "browser-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ProcessResult host = RunProgram(TABULOR_HOST_PATH, {"--scope", "all", "-o", (dir_ / "orders").string(),
                                                            std::string(TABULOR_SOURCE_DIR) + "/examples/orders.json"});
        ASSERT_EQ(host.exitStatus, 0) << host.err;
        page_ = dir_ / "orders.html";
    }
    void TearDown() override {
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }

    // Chromium with a fresh profile, no network chatter, and the sandbox only when it can work.
    ProcessResult Chromium(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--headless", "--disable-gpu", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--disable-quic",
                                         // containers give /dev/shm a few megabytes only
                                         "--disable-dev-shm-usage", "--user-data-dir=" + (dir_ / "profile").string()};
        if (geteuid() == 0) {
            args.push_back("--no-sandbox");  // Chromium refuses to sandbox itself as root
        }
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("file://" + page_.string());
        return RunProgram(TABULOR_CHROMIUM, args, "", 120);
    }

    fs::path dir_;
    fs::path page_;
};

TEST_F(SamplePageInBrowser, TheParsedPageHoldsTheViewAndTheHostileTextRanNothing) {
    ProcessResult browser = Chromium({"--dump-dom"});
    ASSERT_EQ(browser.exitStatus, 0) << browser.err;
    const std::string& dom = browser.out;
    ASSERT_NE(dom.find("<table"), std::string::npos) << dom;

    // A script from the hostile value would have renamed the page.
    std::vector<std::string> titles = Elements(dom, "<title", "</title>");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Tabulor for Lotus Notes V 2.0");
    // No element was made from document text: the page's markup has no script or image.
    EXPECT_EQ(dom.find("<script"), std::string::npos);
    EXPECT_EQ(dom.find("<img"), std::string::npos);

    std::vector<std::string> heads = Elements(dom, "<thead", "</thead>");
    ASSERT_EQ(heads.size(), 1u);
    std::vector<std::string> headRows = Elements(heads[0], "<tr", "</tr>");
    ASSERT_EQ(headRows.size(), 1u);
    EXPECT_EQ(CellTexts(headRows[0]),
              (std::vector<std::string>{"Order", "Customer", "Region", "Products", "Lines", "Quantity", "Amount",
                                        "Rounded", "Discount", "Weight (g)", "Price band", "Ordered", "Shipped",
                                        "Delivery", "Year", "Rep", "Status"}));

    std::vector<std::string> bodies = Elements(dom, "<tbody", "</tbody>");
    ASSERT_EQ(bodies.size(), 1u);
    std::vector<std::string> rows = Elements(bodies[0], "<tr", "</tr>");
    // One row per document: 48, the document listed under two categories once.
    ASSERT_EQ(rows.size(), 48u);
    std::map<std::string, std::vector<std::string>> byOrder;
    for (const std::string& row : rows) {
        std::vector<std::string> cells = CellTexts(row);
        ASSERT_EQ(cells.size(), 17u) << row;
        EXPECT_TRUE(byOrder.emplace(cells[0], cells).second) << "two rows for " << cells[0];
    }

    const std::vector<std::vector<std::string>> expected = {
        {"PO-0101", "Abbott Stationers", "North", "Paper A4", "1", "5", "$21.25", "21", "0.0%", "1.25E+04", "19-23",
         "2003-05-01", "05/03/03 01:20 PM", " ; 06/03-06/06/2003", "FY2003", "Ann Weber N", "shipped"},
        {"PO-0103", "Carver & Pike", "East", "Labels, Paper A4", "2", "69", "$531.95", "532", "10.0%", "1.04E+05",
         "479-585", "2004-05-07", "05/09/04 03:54 PM", "06/10 ; 06/09-06/12/2004", "FY2004", "Li Chen E", "shipped"},
        // The hostile customer: the markup characters are text.
        {"PO-0106", "<script> document.title = 'hacked' </script> & Sons", "West", "Envelopes, Archive box", "2", "27",
         "$217.15", "217", "0.0%", "4.14E+04", "195-239", "2004-06-16", "06/18/04 06:45 PM", "07/19 ; 07/18-07/21/2004",
         "FY2004", "Tom Reyes W", "shipped"},
        // A product with an image tag and an event handler, through a formula.
        {"PO-0107", "Greystone Legal", "East", "Markers, Widget <img src=x onerror=\"document.title = 'hacked'\">", "2",
         "24", "$156.40", "156", "5.0%", "2.07E+03", "141-172", "2004-05-19", "05/21/04 07:02 PM",
         " ; 06/21-06/24/2004", "FY2004", "Li Chen E", "shipped"},
        // A credit note: parentheses in the currency column, a plain sign under the fixed-numbers flag.
        {"PO-0112", "Lakeside Library", "South", "Clips, Desk lamp", "2", "63", "($1,454.60)", "-1,455", "5.0%",
         "5.50E+04", "1,309-1,600", "2004-06-06", "not yet", "07/09 ; 07/08-07/11/2004", "FY2004", "Sara Okafor S",
         "credit"},
        // Listed under East and West: a text list item, a number with a range, a formula over a list.
        {"PO-0124", "Delta Office Supply", "East,West", "Archive box, Clips", "2", "75", "$160.00", "160", "2.5%",
         "4.07E+04", "160; 152-168", "2004-06-14", "not yet", "07/17 ; 07/16-07/19/2004", "FY2004",
         "Sara Okafor E,Sara Okafor W", "open"},
        // Separators in every number column; the fixed-numbers flag rounds to whole numbers.
        {"PO-0141", "Abbott Stationers", "North", "Paper A4, Binders, Markers", "3", "156", "$1,234,567.80",
         "1,234,568", "0.0%", "1.40E+05", "1,111,111-1,358,025", "2004-05-09", "05/11/04 05:40 PM",
         "06/12 ; 06/11-06/14/2004", "FY2004", "Ann Weber N", "shipped"},
        // Text outside ASCII reaches the page as the description's bytes.
        {"PO-0113", "M\xC3\xBCller & S\xC3\xB6hne GmbH", "North", "Labels", "1", "41", "$489.95", "490", "10.0%",
         "1.15E+04", "441-539", "2004-05-09", "05/11/04 04:44 PM", " ; 06/11-06/14/2004", "FY2004", "Ann Weber N",
         "shipped"},
    };
    for (const std::vector<std::string>& want : expected) {
        SCOPED_TRACE(want[0]);
        ASSERT_EQ(byOrder.count(want[0]), 1u);
        EXPECT_EQ(byOrder[want[0]], want);
    }
}

// The control: the same browser and flags do run a script that a page really holds, so the
// unchanged title above means that the hostile text ran nothing.
TEST_F(SamplePageInBrowser, AScriptInThePageMarkupWouldHaveRenamedIt) {
    page_ = dir_ / "scripted.html";
    std::ofstream(page_) << "<html><head><title>before</title></head><body>"
                            "<script> document.title = 'hacked' </script></body></html>";
    ProcessResult browser = Chromium({"--dump-dom"});
    ASSERT_EQ(browser.exitStatus, 0) << browser.err;
    std::vector<std::string> titles = Elements(browser.out, "<title", "</title>");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "hacked");
}

TEST_F(SamplePageInBrowser, ThePageRendersToAScreenshot) {
    fs::path shot = dir_ / "page.png";
    ProcessResult browser = Chromium({"--screenshot=" + shot.string(), "--window-size=1280,900", "--hide-scrollbars"});
    ASSERT_EQ(browser.exitStatus, 0) << browser.err;
    std::string png = ReadFile(shot);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), 1280);  // the header's width and height
    EXPECT_EQ(word(20), 900);
    // A rendered table of 48 rows is far from a blank image.
    EXPECT_GT(png.size(), 50000u);
}

}  // namespace
