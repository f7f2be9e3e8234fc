// Counts the allocations of one formula cell, driven through the operations as the row
// writer drives them, by replacing the program's operator new (the core's allocations go
// through it too).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core_cases.h"
#include "formula_cell.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/timedate.h"
#include "notescore/value.h"

namespace {
// Replaces the global operator new and delete with malloc and free plus a counter, then measures
// by reading the counter before and after a series of cells or rows. Both measurements build a
// one-note database, run ten uncounted rounds first, and divide the later growth by the number of
// counted rounds. The counter holds calls, not bytes, and does not go down on delete. It is a
// plain integer, so measuring belongs on a single thread.
unsigned long g_allocations = 0;
}

// malloc(0) may return null, which would look like exhausted memory, so a zero size asks for one
// byte. Failure must throw, because callers of this form do not test for null.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call the sized or the unsized form, so both must release what malloc gave.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace bench {

double AllocationsPerCell(const std::string& formulaText, int cells) {
    notescore::ResetCore();
    uint32_t database = notescore::CreateDatabase("cells");
    notescore::AddNote(database, 4);
    notescore::AddItem(database, 4, "Quantity", notescore::Value::Number(17));
    notescore::AddItem(database, 4, "City", notescore::Value::Text("North Haverbrook"));
    notescore::AddItem(database, 4, "Product", notescore::Value::Text("Sprocket & nut"));
    uint32_t note = 0;
    NoteOpen(database, 4, 0, &note);
    unsigned long before = 0;
    // With cells = 100 the loop runs 110 times and the last 100 are counted. cells must be above
    // zero, since it is the divisor.
    for (int i = 0; i < cells + 10; ++i) {
        if (i == 10) {
            before = g_allocations;  // after the first cells have grown the buffers
        }
        support::EvaluateFormula(formulaText, note, [](const uint8_t*, uint32_t) { return Status{0}; });
    }
    // Taken before NoteClose and ResetCore, so that tearing down is not charged to the cells.
    double perCell = static_cast<double>(g_allocations - before) / cells;
    NoteClose(note);
    notescore::ResetCore();
    return perCell;
}

double AllocationsPerItemRow(int rows) {
    notescore::ResetCore();
    uint32_t database = notescore::CreateDatabase("rows");
    notescore::AddNote(database, 4);
    TimeDate ordered{};
    notescore::ParseIsoTime("2004-06-01 13:45", ordered);
    // One list serves both to add the items and to look them up, so the names cannot drift apart.
    const char* names[] = {"Customer", "City", "Quantity", "Price", "Ordered", "Tags"};
    notescore::AddItem(database, 4, names[0], notescore::Value::Text("Customer & Co 123456"));
    notescore::AddItem(database, 4, names[1], notescore::Value::Text("North Haverbrook"));
    notescore::AddItem(database, 4, names[2], notescore::Value::Number(17));
    notescore::AddItem(database, 4, names[3], notescore::Value::Number(1234.75));
    notescore::AddItem(database, 4, names[4], notescore::Value::Time(ordered));
    notescore::AddItem(database, 4, names[5], notescore::Value::TextList({"red", "green", "<blue>"}));
    char text[256];
    unsigned long before = 0;
    for (int i = 0; i < rows + 10; ++i) {
        if (i == 10) {
            before = g_allocations;
        }
        uint32_t note = 0;
        // Opened and closed inside the loop, unlike in AllocationsPerCell, so a row's figure
        // includes both.
        NoteOpen(database, 4, 0, &note);
        for (const char* name : names) {
            uint16_t type = 0;
            BlockId item{}, value{};
            uint32_t length = 0;
            auto nameLength = static_cast<uint16_t>(std::strlen(name));
            ItemLookup(note, name, nameLength, nullptr, nullptr, nullptr, nullptr);
            ItemLookup(note, name, nameLength, &item, &type, &value, &length);
            ItemValueToText(type, value, length, text, 255, ',');
        }
        NoteClose(note);
    }
    double perRow = static_cast<double>(g_allocations - before) / rows;
    notescore::ResetCore();
    return perRow;
}

}  // namespace bench
