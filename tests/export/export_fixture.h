// Fixture for the export engine: a fresh core, a database, the view's columns and records,
// a temporary folder for the page, the messages the library shows, and the expected page.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#if __has_include("win32emu/resources.h")
#include "win32emu/resources.h"
#define EXPORT_TESTS_HAVE_RESOURCES 1
#endif

#include "export/export_run.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/faults.h"
#include "host_records.h"
#include "notescore/memory.h"
#include "notescore/timedate.h"
#include "notescore/value.h"
#include "resource.h"
#include "ui/report_message.h"

#define EXPECT_AUDIT_CLEAN() EXPECT_TRUE(notescore::LibraryLeftNothing()) << notescore::AuditReport()

namespace exporttest {

// Formats the tests give their columns (NumberFormat: digits, style, attributes, 0;
// TimeFormat: date part, time part, zone, show).
constexpr NumberFormat kGeneral{{0, 0, 0, 0}};
constexpr NumberFormat kTwoDecimals{{2, 1, 0, 0}};
constexpr TimeFormat kDefaultTime{{0, 0, 0, 0}};
constexpr TimeFormat kIsoDateOnly{{4, 0, 0, 1}};

// Runs `body` with files limited to `bytes` (writes past it fail instead of raising SIGXFSZ).
template <typename Body>
void WithFileSizeLimit(rlim_t bytes, Body body) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
}

// The page as the contract lays it out, for comparing whole files byte for byte.
inline const std::string kPageHead =
    "<html><head><meta name='Author' content='Korvane'>"
    "<meta name='generator' content='Korvane - Tabulor for Lotus Notes'>"
    "<title>Tabulor for Lotus Notes V 2.0</title></head>"
    "<body bgcolor='#FFFFE2'>"
    "<center><H2><font color='#FF0000'>Korvane <a href=http://korvane.example/>korvane.example</a>"
    " - Tabulor V 2.0 - June 2004, Windows NT/Intel</font></H2></center>"
    "<table width='100%' border='1' cellpadding='0' cellspacing='0'>"
    "<thead bgcolor='#BBDDFF'><tr>";
inline const std::string kPageEnd = "</table></body></html>";

// titles and cells are given as they must appear in the file (already escaped).
inline std::string TitleRow(const std::vector<std::string>& titles) {
    std::string row;
    for (const auto& title : titles) {
        row += "<td align='center'><b><font color='#4169E1'>" + title + "</font></b></td>";
    }
    return row + "</tr></thead>";
}

inline std::string DataRow(const std::vector<std::string>& cells) {
    std::string row = "<tr>";
    for (const auto& cell : cells) {
        row += "<td align='center'><font color='#4169E1'>" + cell + "</font></td>";
    }
    return row + "</tr>";
}

inline std::string ExpectedPage(const std::vector<std::string>& titles,
                                const std::vector<std::vector<std::string>>& rows, const std::string& beforePage = "") {
    std::string page = beforePage + kPageHead + TitleRow(titles);
    for (const auto& row : rows) {
        page += DataRow(row);
    }
    return page + kPageEnd;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline TimeDate At(const char* iso) {
    TimeDate t{};
    EXPECT_TRUE(notescore::ParseIsoTime(iso, t)) << iso;
    return t;
}

// The messages the library showed through the host's routine, in order.
inline std::vector<std::string>& ShownMessages() {
    static std::vector<std::string> messages;
    return messages;
}

inline void NOTESAPI CaptureMessage(const char* text, uint32_t reserved) {
    EXPECT_EQ(reserved, 0u);
    ShownMessages().push_back(text);
}

// What a run gave back.
struct Outcome {
    Status status = 0;
    bool fileExists = false;
    std::string page;  // the file's content
    std::vector<std::string> messages;
    std::string fileName;  // the caller's buffer afterwards
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        notescore::ResetCore();
        ShownMessages().clear();
        notescore::BindMessageRoutine(&CaptureMessage);
        MessageRoutine = reinterpret_cast<MessageRoutineFn>(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE));
        ExportScope = EXPORT_SCOPE_ALL;
        char pattern[] = "/tmp/tabulor-export-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        db = notescore::CreateDatabase("test");
        module = LibraryModule();
    }

    void TearDown() override {
        columns.Release();
        notescore::ResetCore();
        MessageRoutine = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // A fresh core with an empty database, for each case of a table that needs one.
    void StartOver() {
        notescore::ResetCore();
        db = notescore::CreateDatabase("test");
        collection = 0;
        selection = 0;
    }

    // The token of the filter module, whose string table holds the messages (0 when this
    // build has no string tables: every message then shows the load-failure text).
    static uint32_t LibraryModule() {
#ifdef EXPORT_TESTS_HAVE_RESOURCES
        return notescore::ModuleToken(win32emu::ModuleOf(reinterpret_cast<const void*>(&RunExport)));
#else
        return 0;
#endif
    }

    // The text a message must show: the string table's, or the load-failure text where the
    // string cannot be loaded.
    std::string Message(uint16_t number) const {
        char text[256] = {};
        uint16_t length = OSLoadString(module, number, text, 255);
        return length == 0 ? std::string("OSLoadString() ERROR\n") : std::string(text, length);
    }

    void SetColumns(const std::vector<notescore::ColumnDef>& wanted) {
        notescore::FormulaError error;
        ASSERT_TRUE(columns.Build(wanted, &error)) << error.message;
    }

    void AddNote(NoteId id, const std::vector<std::pair<std::string, notescore::Value>>& items = {}) {
        ASSERT_TRUE(notescore::AddNote(db, id, At("2004-06-01 09:00"), At("2004-06-02 10:30")));
        for (const auto& [name, value] : items) {
            ASSERT_TRUE(notescore::AddItem(db, id, name, value)) << name;
        }
    }

    // The view lists these entries; without a call it lists every note in the order added.
    void SetView(std::vector<NoteId> entries) {
        collection = notescore::CreateCollection(db, std::move(entries));
        ASSERT_NE(collection, 0);
    }

    void SetSelection(const std::vector<NoteId>& ids) {
        selection = notescore::HostCreateIdTable(ids);
        ASSERT_NE(selection, 0u);
    }

    host::ViewRecordFields Fields() {
        if (collection == 0) {
            SetView(notescore::NoteIds(db));
        }
        if (selection == 0) {
            SetSelection({});
        }
        host::ViewRecordFields fields;
        fields.database = db;
        fields.collection = collection;
        fields.selection = selection;
        fields.columnCount = columns.Count();
        fields.columnArray = columns.ArrayHandle();
        return fields;
    }

    std::filesystem::path PagePath() const {
        return dir / (baseName + ".html");
    }

    Outcome Run() {
        return Run(Fields());
    }

    Outcome Run(const host::ViewRecordFields& fields) {
        std::vector<uint8_t> view = host::BuildViewRecord(fields);
        std::vector<char> name(4096, '\0');
        std::string given = (dir / baseName).string();
        std::copy(given.begin(), given.end(), name.begin());
        ShownMessages().clear();
        Outcome outcome;
        outcome.status = RunExport(view.data(), module, name.data());
        outcome.fileName = name.data();
        outcome.fileExists = std::filesystem::exists(PagePath());
        if (std::filesystem::is_regular_file(PagePath())) {  // not a link to a device
            outcome.page = ReadFile(PagePath());
        }
        outcome.messages = ShownMessages();
        return outcome;
    }

    std::filesystem::path dir;
    std::string baseName = "page";
    uint32_t db = 0;
    uint16_t collection = 0;
    uint32_t selection = 0;
    uint32_t module = 0;
    host::HostColumns columns;
};

}  // namespace exporttest
