// The page file: the head, title row and end byte for byte, writes of the whole page buffer,
// escaped document text, no stream and empty texts, and writes that fail.
#include <unistd.h>

#include <cstring>

#include "export/column_table.h"
#include "export/output_stream.h"
#include "export/page_output.h"
#include "export_fixture.h"

using namespace exporttest;

namespace {

class PageOutputTest : public ExportTest {
protected:
    void TearDown() override {
        CloseOutputStream();
        ExportTest::TearDown();
    }

    void SetTitles(const std::vector<std::string>& titles) {
        for (std::size_t i = 0; i < titles.size(); ++i) {
            std::snprintf(ColumnTable.columns[i].title, COLUMN_TITLE_SIZE, "%s", titles[i].c_str());
        }
    }

    // Opens the page, lets `write` fill it, closes it and returns the file's content.
    template <typename Write>
    std::string Page(Write write) {
        EXPECT_TRUE(OpenOutputStream(PagePath().c_str()));
        write();
        CloseOutputStream();
        EXPECT_EQ(OutputWriteStatus(), 0);
        return ReadFile(PagePath());
    }
};

// The page is the pieces with nothing between them; the title cells follow the head.
TEST_F(PageOutputTest, HeadTitleRowAndEndByteForByte) {
    struct Case {
        const char* name;
        std::vector<std::string> titles;
    } cases[] = {
        {"no columns", {}},
        {"three columns, one without a title", {"Customer", "", "Amount due"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTitles(c.titles);
        std::string page = Page([&] {
            WritePageHeader(static_cast<uint16_t>(c.titles.size()));
            WritePageFooter();
        });
        EXPECT_EQ(page, kPageHead + TitleRow(c.titles) + kPageEnd);
    }
    EXPECT_EQ(kPageHead + TitleRow({}), kPageHead + "</tr></thead>");
}

// Records every write that reaches the stream, to see the pieces one by one.
ssize_t RecordWrite(void* cookie, const char* bytes, size_t size) {
    static_cast<std::vector<std::string>*>(cookie)->emplace_back(bytes, size);
    return static_cast<ssize_t>(size);
}

// The pieces, titles and text go out in writes of the whole page buffer, the last one at
// the close: never a write per piece.
TEST_F(PageOutputTest, ThePageGoesOutInWritesOfTheWholeBuffer) {
    std::vector<std::string> writes;
    cookie_io_functions_t io{};
    io.write = RecordWrite;
    OutputStream = fopencookie(&writes, "w", io);
    ASSERT_NE(OutputStream, nullptr);
    setvbuf(OutputStream, nullptr, _IONBF, 0);
    SetTitles({"A & B", "Total"});
    const std::string text(150 * 1024, 'v');
    WritePageHeader(2);
    WriteHtmlText(text.data(), static_cast<uint32_t>(text.size()));
    WritePageFooter();
    EXPECT_EQ(writes.size(), 2u);  // two full buffers so far; the rest waits for the close
    CloseOutputStream();
    EXPECT_EQ(OutputWriteStatus(), 0);

    const std::string page = kPageHead + TitleRow({"A &amp; B", "Total"}) + text + kPageEnd;
    ASSERT_EQ(writes.size(), 3u);
    std::string written;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (i + 1 < writes.size()) {
            EXPECT_EQ(writes[i].size(), PAGE_BUFFER_SIZE);
        }
        written += writes[i];
    }
    EXPECT_EQ(written, page);
}

TEST_F(PageOutputTest, TitlesAreWrittenAsTextNotMarkup) {
    SetTitles({"<b>Total & tax</b>", "\"Quoted\" and 'single'", "</td></tr></table><script>x()</script>"});
    std::string page = Page([] { WritePageHeader(3); });
    EXPECT_EQ(page,
              kPageHead + TitleRow({"&lt;b&gt;Total &amp; tax&lt;/b&gt;", "&quot;Quoted&quot; and &#39;single&#39;",
                                    "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;script&gt;x()&lt;/script&gt;"}));
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Long texts go out in chunks; no entity may be split or lost at a chunk's edge.
TEST_F(PageOutputTest, LongDocumentTextIsEscapedWholeAcrossChunks) {
    std::string mixed;
    for (int i = 0; i < 50000; ++i) {
        mixed += "a&<>\"'bc"[i % 8];
    }
    const std::string texts[] = {std::string(20000, '\''), std::string(100 * 1024, 'x'), mixed,
                                 std::string("embedded\0NUL", 12)};
    for (const auto& text : texts) {
        std::string page = Page([&] { WriteHtmlText(text.data(), static_cast<uint32_t>(text.size())); });
        EXPECT_EQ(page, Escaped(text)) << text.substr(0, 20);
    }
}

TEST_F(PageOutputTest, NothingHappensWithoutAStream) {
    ASSERT_EQ(OutputStream, nullptr);
    WriteHtmlPiece("<html>");
    WriteHtmlTextZ("a & b");
    WritePageHeader(3);
    WritePageFooter();
    CloseOutputStream();
    EXPECT_EQ(OutputStream, nullptr);
    EXPECT_EQ(OutputWriteStatus(), 0);
    EXPECT_FALSE(std::filesystem::exists(PagePath()));
}

TEST_F(PageOutputTest, AnEmptyTextWritesNothing) {
    ASSERT_TRUE(OpenOutputStream(PagePath().c_str()));
    WriteHtmlPiece("<tr>");
    WriteHtmlPiece("");
    WriteHtmlBytes("ignored", 0);
    WriteHtmlText("ignored", 0);
    WriteHtmlTextZ("");
    CloseOutputStream();
    EXPECT_EQ(OutputWriteStatus(), 0);
    EXPECT_EQ(ReadFile(PagePath()), "<tr>");
}

// A disk that is full: the page's name links to /dev/full.
TEST_F(PageOutputTest, AFailedWriteClosesTheStreamAndIsRemembered) {
    std::filesystem::create_symlink("/dev/full", PagePath());
    struct Case {
        const char* name;
        std::size_t size;  // a write larger than the page buffer fails at once
    } cases[] = {{"a write that reaches the disk", 100 * 1024}, {"a write that fails only at the close", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenOutputStream(PagePath().c_str()));
        EXPECT_EQ(OutputWriteStatus(), 0);
        std::string text(c.size, 'x');
        WriteHtmlBytes(text.data(), static_cast<uint32_t>(text.size()));
        if (c.size > PAGE_BUFFER_SIZE) {
            EXPECT_EQ(OutputStream, nullptr);
            EXPECT_EQ(OutputWriteStatus(), MSG_WRITE_OUTPUT_FILE);
            WriteHtmlPiece("<tr>");  // skipped
        }
        CloseOutputStream();
        EXPECT_EQ(OutputStream, nullptr);
        EXPECT_EQ(OutputWriteStatus(), MSG_WRITE_OUTPUT_FILE);
    }
    // A new page starts with no failure.
    std::filesystem::remove(PagePath());
    ASSERT_TRUE(OpenOutputStream(PagePath().c_str()));
    EXPECT_EQ(OutputWriteStatus(), 0);
}

// A file-size limit: the file keeps what reached it before the failing write.
TEST_F(PageOutputTest, AFileSizeLimitStopsThePageAtTheLimit) {
    WithFileSizeLimit(64 * 1024, [&] {
        ASSERT_TRUE(OpenOutputStream(PagePath().c_str()));
        std::string text(200 * 1024, 'y');
        WriteHtmlText(text.data(), static_cast<uint32_t>(text.size()));
        EXPECT_EQ(OutputStream, nullptr);
        WriteHtmlPiece("</html>");
    });
    EXPECT_EQ(OutputWriteStatus(), MSG_WRITE_OUTPUT_FILE);
    EXPECT_EQ(ReadFile(PagePath()), std::string(64 * 1024, 'y'));
}

}  // namespace
