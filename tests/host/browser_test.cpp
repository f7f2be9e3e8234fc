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
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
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
        if (std::string(TABULOR_CHROMIUM).empty()) {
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
                                         "--user-data-dir=" + (dir_ / "profile").string()};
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
                                        "Delivery window", "Year", "Sales rep", "Status"}));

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
        {"PO-2003-0101", "Abbott Stationers", "North", "Paper A4 80 g", "1", "5", "$21.25", "21", "0.0%",
         "1.25E+04", "19-23", "2003-05-01", "05/03/2003 01:20 PM", " ; 06/03/2003-06/06/2003", "2003",
         "Ann Weber (N)", "Shipped"},
        {"PO-2004-0103", "Carver & Pike", "East", "Label roll 89x36, Paper A4 80 g", "2", "69", "$531.95", "532",
         "10.0%", "1.04E+05", "479-585", "2004-05-07", "05/09/2004 03:54 PM", "06/10/2004 ; 06/09/2004-06/12/2004",
         "2004", "Li Chen (E)", "Shipped"},
        // Listed under East and West: a text list item, a number with a range, a formula over a list.
        {"PO-2004-0124", "Delta Office Supply", "East,West", "Archive box, Binder clips (box)", "2", "75", "$160.00",
         "160", "2.5%", "4.07E+04", "160; 152-168", "2004-06-14", "not yet", "07/17/2004 ; 07/16/2004-07/19/2004",
         "2004", "Sara Okafor (E),Sara Okafor (W)", "Open"},
        // The hostile customer: the markup characters are text.
        {"PO-2003-0119", "<script>document.title='hacked'</script> & Sons", "East", "Ring binder A4", "1", "59",
         "$162.25", "162", "2.5%", "2.48E+04", "146-178", "2003-05-27", "05/28/2003 01:26 PM",
         " ; 06/09/2003-06/12/2003", "2003", "Li Chen (E)", "Shipped"},
    };
    for (const std::vector<std::string>& want : expected) {
        SCOPED_TRACE(want[0]);
        ASSERT_EQ(byOrder.count(want[0]), 1u);
        EXPECT_EQ(byOrder[want[0]], want);
    }
    // A product name with an image tag and an event handler, through a formula.
    EXPECT_NE(byOrder["PO-2004-0118"][3].find("Widget <img src=x onerror=\"document.title='hacked'\">"),
              std::string::npos);
    // Credit notes in parentheses; the fixed-numbers column rounds with separators.
    EXPECT_EQ(byOrder["PO-2004-0141"][6], "$1,234,567.80");
    EXPECT_EQ(byOrder["PO-2004-0141"][7], "1,234,568");
    EXPECT_EQ(byOrder["PO-2004-0112"][6], "($1,454.60)");
    EXPECT_EQ(byOrder["PO-2004-0112"][16], "Credit note");
}

TEST_F(SamplePageInBrowser, ThePageRendersToAScreenshot) {
    fs::path shot = dir_ / "page.png";
    ProcessResult browser = Chromium({"--screenshot=" + shot.string(), "--window-size=1280,900",
                                      "--hide-scrollbars"});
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
