// Reading the two pages back into rows of cell texts, and comparing them.
#include "page_cells.h"

#include <cstring>

namespace bench {
namespace {

// Undoes each escape once, in a single pass: "&amp;lt;" becomes "&lt;" and not "<". An '&' that
// starts none of the listed entities is kept as it is. The range ends where a closing tag begins,
// and no entity contains '<', so a match cannot run past `end`.
std::string Unescape(const std::string& text, std::size_t begin, std::size_t end) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '&') {
            bool matched = false;
            for (const auto& e : kEntities) {
                std::size_t n = std::strlen(e.entity);
                if (text.compare(i, n, e.entity) == 0) {
                    out += e.c;
                    // The loop's own ++i takes the last step: "&lt;" has 4 characters, so 3 are
                    // skipped here.
                    i += n - 1;
                    matched = true;
                    break;
                }
            }
            if (matched) {
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Rows between rowOpen and rowClose, cells between cellOpen and cellClose, from `from` on.
bool CollectRows(const std::string& page, std::size_t from, const char* rowOpen, const char* rowClose,
                 const char* cellOpen, const char* cellClose, Rows& rows, std::string& why) {
    const std::size_t rowOpenLength = std::strlen(rowOpen), cellOpenLength = std::strlen(cellOpen);
    rows.clear();
    // The search resumes at `at`, which the end of the body has already moved behind the closing
    // tag; otherwise the same row would be found again. A page without rows gives an empty list
    // and true.
    for (std::size_t at = page.find(rowOpen, from); at != std::string::npos; at = page.find(rowOpen, at)) {
        std::size_t end = page.find(rowClose, at);
        if (end == std::string::npos) {
            why = "a row without its end at byte " + std::to_string(at);
            return false;
        }
        std::vector<std::string> cells;
        // The bound `cell < end` keeps the cells of the next row out of this one.
        for (std::size_t cell = page.find(cellOpen, at); cell != std::string::npos && cell < end;
             cell = page.find(cellOpen, cell)) {
            std::size_t textBegin = cell + cellOpenLength;
            std::size_t textEnd = page.find(cellClose, textBegin);
            // A closing tag found behind the row's end belongs to a later cell, so this cell was
            // never closed.
            if (textEnd == std::string::npos || textEnd > end) {
                why = "a cell without its end at byte " + std::to_string(cell);
                return false;
            }
            cells.push_back(Unescape(page, textBegin, textEnd));
            cell = textEnd;
        }
        rows.push_back(std::move(cells));
        at = end + std::strlen(rowClose);
        (void)rowOpenLength;
    }
    return true;
}

}  // namespace

bool FilterPageRows(const std::string& page, Rows& rows, std::string& why) {
    std::size_t body = page.find("</thead>");
    // The closing tags show that the page was written to its end; a page cut off between two rows
    // would otherwise only look shorter.
    if (body == std::string::npos || page.find("</table></body></html>") == std::string::npos) {
        why = "not a whole page of the filter (no title row or no page end)";
        return false;
    }
    // Starting behind the title row leaves only data rows. The opening text must match the
    // filter's markup exactly: a cell written differently is not collected and shows up in
    // CompareRows as a missing cell.
    return CollectRows(page, body, "<tr>", "</tr>", "<td align='center'><font color='#4169E1'>", "</font></td>", rows,
                       why);
}

bool SqlitePageRows(const std::string& page, Rows& rows, std::string& why) {
    // sqlite3 prints bare rows in upper-case tags with no page around them, so there is no page
    // end to check for. An empty output reads as no rows.
    return CollectRows(page, 0, "<TR>", "</TR>", "<TD>", "</TD>", rows, why);
}

// Compares the row counts first and then the cell counts of each row, which keeps the indexes into
// `theirs` in range. Rows and cells are counted from 1 in the message.
std::string CompareRows(const Rows& ours, const Rows& theirs) {
    if (ours.size() != theirs.size()) {
        return "the filter's page has " + std::to_string(ours.size()) + " rows, sqlite3's " +
               std::to_string(theirs.size());
    }
    for (std::size_t r = 0; r < ours.size(); ++r) {
        if (ours[r].size() != theirs[r].size()) {
            return "row " + std::to_string(r + 1) + " has " + std::to_string(ours[r].size()) + " cells against " +
                   std::to_string(theirs[r].size());
        }
        for (std::size_t c = 0; c < ours[r].size(); ++c) {
            if (ours[r][c] != theirs[r][c]) {
                return "row " + std::to_string(r + 1) + ", cell " + std::to_string(c + 1) + ": \"" + ours[r][c] +
                       "\" against \"" + theirs[r][c] + "\"";
            }
        }
    }
    return "";
}

}  // namespace bench
