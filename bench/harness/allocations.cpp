// Counts the allocations of one formula cell, driven through the operations as the row
// writer drives them, by replacing the program's operator new (the core's allocations go
// through it too).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core_cases.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/value.h"

namespace {
unsigned long g_allocations = 0;
}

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
    for (int i = 0; i < cells + 10; ++i) {
        if (i == 10) {
            before = g_allocations;  // after the first cells have grown the buffers
        }
        uint32_t formula = 0, computation = 0, result = 0, resultLength = 0;
        uint16_t compiledLength = 0;
        FormulaCompile(nullptr, 0, formulaText.c_str(), static_cast<uint16_t>(formulaText.size()), &formula,
                       &compiledLength, nullptr, nullptr, nullptr, nullptr, nullptr);
        ComputeStart(0, OSLockHandle(formula), &computation);
        ComputeEvaluate(computation, note, &result, &resultLength, nullptr, nullptr, nullptr);
        OSLockHandle(result);
        OSUnlockHandle(result);
        OSFreeHandle(result);
        OSUnlockHandle(formula);
        OSFreeHandle(formula);
        ComputeEnd(computation);
    }
    double perCell = static_cast<double>(g_allocations - before) / cells;
    NoteClose(note);
    notescore::ResetCore();
    return perCell;
}

}  // namespace bench
