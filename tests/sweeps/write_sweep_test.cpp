// The write sweep: the page's write fails at each byte offset of a page that spans several
// of the stream's buffers and of the filter's own, up to and inside the final close. Every
// run returns 13190 and shows its message once; the file holds exactly the bytes before the
// offset; the audit is clean. Writes fail through a file-size limit, with SIGXFSZ ignored,
// so a write past the limit fails as on a full disk.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "export/export_fixture.h"
#include "export/output_stream.h"
#include "notescore/status.h"

using namespace exporttest;
using notescore::Value;

namespace {

// The last bytes of a file (at most count), without reading all of it.
std::string FileTail(const std::filesystem::path& path, std::size_t size, std::size_t count) {
    std::string tail(std::min(size, count), '\0');
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "(no file)";
    std::fseek(file, static_cast<long>(size - tail.size()), SEEK_SET);
    tail.resize(std::fread(tail.data(), 1, tail.size(), file));
    std::fclose(file);
    return tail;
}

std::size_t FileSize(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

class WriteSweepTest : public ExportTest {
protected:
    // The page goes to memory where the system has it (tmpfs), so that each of the many runs
    // costs little; elsewhere to the fixture's folder.
    void SetUp() override {
        ExportTest::SetUp();
        char pattern[] = "/dev/shm/tabulor-sweep-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            std::filesystem::remove_all(dir);
            dir = pattern;
        }
    }

    // Runs the export once for every offset that swept() takes, the page's writes failing at
    // that byte, and checks each run against the clean page. Returns how many runs were made.
    template <typename Swept>
    std::size_t SweepWrites(const std::string& page, Swept swept) {
        const std::vector<uint8_t> view = host::BuildViewRecord(Fields());
        const std::string given = (dir / baseName).string();
        const std::vector<std::string> once = {Message(MSG_WRITE_OUTPUT_FILE)};
        unsigned failures = 0;
        std::size_t runs = 0;
        for (std::size_t offset = 0; offset <= page.size() && failures < 10; ++offset) {
            if (!swept(offset)) continue;
            ++runs;
            std::vector<char> name(given.begin(), given.end());
            name.resize(given.size() + 8, '\0');
            ShownMessages().clear();
            Status status = 0;
            WithFileSizeLimit(offset, [&] { status = RunExport(view.data(), module, name.data()); });
            const bool whole = offset == page.size();
            const std::size_t kept = FileSize(PagePath());
            const std::size_t tail = std::min<std::size_t>(offset, 64);
            if (status != (whole ? 0 : MSG_WRITE_OUTPUT_FILE) ||
                ShownMessages() != (whole ? std::vector<std::string>{} : once) || kept != offset ||
                FileTail(PagePath(), kept, tail) != page.substr(offset - tail, tail) ||
                !notescore::LibraryLeftNothing()) {
                ADD_FAILURE() << "write failing at byte " << offset << ": status " << status << ", "
                              << ShownMessages().size() << " messages, " << kept << " bytes kept\n"
                              << notescore::AuditReport();
                ++failures;
            }
        }
        return runs;
    }
};

TEST_F(WriteSweepTest, AWriteFailingAtAnyOffsetIsReportedOnce) {
    // Long values in several rows, item and formula cells alike, with text to escape.
    SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Note", "", "Customer + \" & more\"", 0, {}, {}}});
    AddNote(0x10, {{"Customer", Value::Text(std::string(50000, 'a') + "<b>")}});
    AddNote(0x20, {{"Customer", Value::Text(std::string(40000, 'b') + "'\"")}});
    AddNote(0x30, {{"Customer", Value::Text("short")}});
    Outcome clean = Run();
    ASSERT_EQ(clean.status, 0);
    const std::string page = clean.page;
    ASSERT_GT(page.size(), 2 * PAGE_BUFFER_SIZE + 4096);  // several of every buffer

    // Every offset wherever a different write of the page is the one to fail, or the same
    // write fails after a different part of it reached the file: the first bytes, each side
    // of each point where the filter's buffer goes out, and the end, which the final flush
    // and the close write (the stream keeps the last part of it for the close). Every 499th
    // offset in between, where a run only repeats its neighbours' case; with
    // TABULOR_WRITE_SWEEP_ALL=1 in the environment, every offset of the page (some minutes).
    const bool all = std::getenv("TABULOR_WRITE_SWEEP_ALL") != nullptr;
    const std::size_t kStart = 1024;
    const std::size_t kAround = 256;
    const std::size_t kEnd = 2048;  // more than the stream keeps for the close here
    auto swept = [&](std::size_t offset) {
        if (all || offset < kStart || offset + kEnd > page.size() || offset % 499 == 0) return true;
        for (std::size_t boundary = PAGE_BUFFER_SIZE; boundary < page.size(); boundary += PAGE_BUFFER_SIZE) {
            if (offset + kAround >= boundary && offset <= boundary + kAround) return true;
        }
        return false;
    };

    const std::size_t runs = SweepWrites(page, swept);
    std::printf("write sweep: %zu offsets of a %zu-byte page\n", runs, page.size());
}

// Every byte offset of a smaller page that spans several of the stream's buffers and goes
// out whole in the final flush and close.
TEST_F(WriteSweepTest, AWriteFailingAtEveryOffsetOfASmallPageIsReportedOnce) {
    SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Note", "", "Customer + \" & more\"", 0, {}, {}}});
    AddNote(0x10, {{"Customer", Value::Text(std::string(10000, 'a') + "<b>")}});
    AddNote(0x20, {{"Customer", Value::Text(std::string(3000, 'b') + "'\"")}});
    AddNote(0x30, {{"Customer", Value::Text("short")}});
    Outcome clean = Run();
    ASSERT_EQ(clean.status, 0);
    ASSERT_GT(clean.page.size(), 3u * BUFSIZ);
    ASSERT_LT(clean.page.size(), static_cast<std::size_t>(PAGE_BUFFER_SIZE));
    const std::size_t runs = SweepWrites(clean.page, [](std::size_t) { return true; });
    EXPECT_EQ(runs, clean.page.size() + 1);
    std::printf("write sweep: every one of %zu offsets of a %zu-byte page\n", runs, clean.page.size());
}

}  // namespace
