// A whole export of a fuzzed description: the run succeeds or fails with a status, leaving
// nothing of the library's alive; a page written whole has the head, the title row, one row
// per exported note with one cell per column, and the end, and no document text in it can
// change the markup.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "export/column_table.h"
#include "export/export_run.h"
#include "page_pieces.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/description.h"
#include "notescore/faults.h"
#include "host_records.h"
#include "notescore/timedate.h"
#include "ui/report_message.h"
#include "win32emu/resources.h"

namespace {

void NOTESAPI IgnoreMessage(const char*, uint32_t) {}

// A folder of this process for the page, removed when the process ends.
struct PageFolder {
    std::filesystem::path path;
    PageFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tabulor-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
    }
    ~PageFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "whole_export: %s\n", what);
    std::abort();
}

const char kCellStart[] = PAGE_CELL_START;

// Reads `piece` at `at` and moves past it; false when the page holds something else.
bool Take(std::string_view page, std::size_t& at, std::string_view piece) {
    if (page.substr(at, piece.size()) != piece) {
        return false;
    }
    at += piece.size();
    return true;
}

// Document text as the page holds it, up to `end`: no character that could change the
// markup, and every '&' the start of one of the five entities. Gives the text unescaped.
std::string TakeDocumentText(std::string_view page, std::size_t& at, std::string_view end) {
    std::size_t stop = page.find(end, at);
    if (stop == std::string_view::npos) {
        Broken("a cell or title is not closed");
    }
    std::string text;
    for (std::size_t i = at; i < stop; ++i) {
        char c = page[i];
        if (c == '<' || c == '>' || c == '"' || c == '\'') {
            Broken("document text holds a raw markup character");
        }
        if (c != '&') {
            text += c;
            continue;
        }
        static const std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
        bool known = false;
        for (const auto& [entity, character] : kEntities) {
            if (page.substr(i, entity.size()) == entity) {
                text += character;
                i += entity.size() - 1;
                known = true;
                break;
            }
        }
        if (!known) {
            Broken("an '&' in document text starts no entity");
        }
    }
    at = stop + end.size();
    return text;
}

void CheckPage(std::string_view page, const std::vector<notescore::ColumnDef>& columns, std::size_t rows) {
    std::size_t at = 0;
    if (!Take(page, at,
              PAGE_HTML_START PAGE_AUTHOR PAGE_GENERATOR PAGE_TITLE PAGE_BODY_START PAGE_BANNER PAGE_TABLE_START
                  PAGE_TITLES_START PAGE_ROW_START)) {
        Broken("the head is not the page's");
    }
    for (const notescore::ColumnDef& column : columns) {
        if (!Take(page, at, std::string(kCellStart) + PAGE_TITLE_FONT_START)) {
            Broken("a title cell does not start as it should");
        }
        std::string title = TakeDocumentText(page, at, PAGE_TITLE_FONT_END PAGE_CELL_END);
        // The column table holds a title of up to COLUMN_TITLE_SIZE - 1 bytes.
        if (column.title.compare(0, title.size(), title) != 0 ||
            (column.title.size() < COLUMN_TITLE_SIZE && title != column.title)) {
            Broken("a title is not the column's");
        }
    }
    if (!Take(page, at, PAGE_ROW_END PAGE_TITLES_END)) {
        Broken("the title row does not end as it should");
    }
    for (std::size_t row = 0; row < rows; ++row) {
        if (!Take(page, at, PAGE_ROW_START)) {
            Broken("a row is missing");
        }
        for (std::size_t cell = 0; cell < columns.size(); ++cell) {
            if (!Take(page, at, std::string(kCellStart) + PAGE_FONT_START)) {
                Broken("a cell does not start as it should");
            }
            TakeDocumentText(page, at, PAGE_FONT_END PAGE_CELL_END);
        }
        if (!Take(page, at, PAGE_ROW_END)) {
            Broken("a row does not end after its cells");
        }
    }
    if (!Take(page, at, PAGE_TABLE_END PAGE_BODY_END PAGE_HTML_END) || at != page.size()) {
        Broken("the page does not end as it should");
    }
}

// The notes an export of the scope writes a row for: each document once, in ID order.
std::size_t ExportedRows(const notescore::LoadedDescription& loaded, uint16_t scope) {
    std::vector<NoteId> ids = scope == EXPORT_SCOPE_ALL ? notescore::CollectionEntries(loaded.collection)
                                                        : notescore::IdTableContents(loaded.selection);
    std::set<NoteId> documents;
    for (NoteId id : ids) {
        if ((id & NOTEID_NOT_A_DOCUMENT) == 0) {
            documents.insert(id);
        }
    }
    return documents.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PageFolder folder;
    static const TimeDate clock = [] {
        TimeDate t{};
        notescore::ParseIsoTime("2010-03-04 05:06:07", t);
        return t;
    }();
    notescore::ResetCore();
    notescore::SetClock(clock);
    notescore::LoadedDescription loaded;
    if (!notescore::LoadDescription(std::string_view(reinterpret_cast<const char*>(data), size), loaded)) {
        return 0;
    }
    {
        host::HostColumns columns;
        notescore::FormulaError error;
        if (!columns.Build(loaded.columns, &error, &loaded.compiledFormulas)) {
            Broken("a formula that loaded does not compile for the descriptors");
        }
        notescore::BindMessageRoutine(&IgnoreMessage);
        MessageRoutine = reinterpret_cast<MessageRoutineFn>(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE));
        // The last byte picks the scope, so both are reached from any description.
        ExportScope = (size > 0 && (data[size - 1] & 1) != 0) ? EXPORT_SCOPE_SELECTED : EXPORT_SCOPE_ALL;
        std::vector<uint8_t> view = host::BuildViewRecord(loaded, columns);
        const std::string base = (folder.path / "page").string();
        std::vector<char> name(base.begin(), base.end());
        name.resize(base.size() + 8, '\0');
        uint32_t module = notescore::ModuleToken(win32emu::ModuleOf(reinterpret_cast<const void*>(&RunExport)));
        Status status = RunExport(view.data(), module, name.data());
        if (!notescore::LibraryLeftNothing()) {
            Broken("the export left library objects alive, locked or open");
        }
        const std::filesystem::path pagePath = base + ".html";
        if (status == 0) {
            std::ifstream in(pagePath, std::ios::binary);
            std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            CheckPage(page, loaded.columns, ExportedRows(loaded, ExportScope));
        }
        std::error_code ignored;
        std::filesystem::remove(pagePath, ignored);
    }
    notescore::UnloadDescription(loaded);
    return 0;
}
