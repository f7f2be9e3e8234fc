// The emulated core must never be the bottleneck of an export: loading a description of
// 100,000 notes with 8 items each, and serving an export's reads of it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/description.h"

using namespace notescore;

namespace {

// Also the item count given to SetItemsProcessed below, so the export's rate is in notes per
// second and not in cells per second.
constexpr int kNotes = 100000;

// Builds the JSON text by appending, with IDs 1 to kNotes in ascending order. The view follows the
// notes and lists no entries of its own, only a title and one column.
std::string BigDescription() {
    std::string text = "{\"title\": \"bench\", \"notes\": [\n";
    for (int i = 1; i <= kNotes; ++i) {
        std::string n = std::to_string(i);
        // The separator goes before every note but the first, so the array ends without a trailing
        // comma.
        text += (i > 1 ? ",\n" : "");
        text += "{\"id\": " + n + ", \"created\": \"2004-06-01 09:00\", \"items\": {\"Customer\": \"Customer " + n +
                "\", \"City\": \"Springfield\", \"Amount\": " + n +
                ".25, \"Qty\": [1, 2, 3], \"Tags\": [\"a\", \"b\"]" +
                ", \"Due\": {\"time\": \"2004-06-01 13:45\"}, \"Code\": \"C" + n + "\", \"Note\": \"some text here\"}}";
    }
    text += "],\n\"view\": {\"title\": \"All\", \"columns\": [{\"title\": \"Customer\", \"item\": \"Customer\"}]}}";
    return text;
}

// The text is built on the first call and then shared by both benchmarks. Each calls this ahead of
// its timed loop, so generating the text is never part of a figure.
const std::string& Description() {
    static const std::string text = BigDescription();
    return text;
}

void BM_LoadDescription100k(benchmark::State& state) {
    ResetCore();
    const std::string& text = Description();
    for (auto _ : state) {
        LoadedDescription loaded;
        if (!LoadDescription(text, loaded)) {
            state.SkipWithError("load failed");
            break;
        }
        // Unloading is inside the timed loop: the figure covers a load and its release, and each
        // pass starts without the previous pass's description.
        UnloadDescription(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadDescription100k)->Unit(benchmark::kMillisecond);

// What an All-documents export asks of the core: read the view into an ID table, scan it,
// and for every note open it, look up and convert eight items, close it.
void BM_ServeExport100k(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so each call starts from a reset core.
    ResetCore();
    LoadedDescription loaded;
    if (!LoadDescription(Description(), loaded)) {
        state.SkipWithError("load failed");
        return;
    }
    // These must match the item names written by BigDescription; a name that is not found would
    // skip the second lookup and the conversion, and the figure would look better than it should.
    const char* names[] = {"Customer", "City", "Amount", "Qty", "Tags", "Due", "Code", "Note"};
    char text[256];
    for (auto _ : state) {
        uint32_t table = 0;
        IdTableCreate(4, &table);
        uint8_t position[132] = {};
        uint16_t flags = 0;
        // Reads again as long as bit 0x20 is set in flags. The position is declared outside this
        // loop, so what one read leaves there is handed to the next.
        do {
            uint32_t buffer = 0, returned = 0;
            CollectionReadEntries(loaded.collection, position, 1, 1, 1, 65535, 1, &buffer, nullptr, nullptr, &returned,
                                  &flags);
            // A zero handle means there is nothing to lock or free. Otherwise the IDs are copied
            // into the table before the buffer is unlocked and freed, and that happens before the
            // next read overwrites the handle.
            if (buffer != 0) {
                auto* ids = static_cast<const uint32_t*>(OSLockHandle(buffer));
                for (uint32_t i = 0; i < returned; ++i) IdTableInsert(table, ids[i], nullptr);
                OSUnlockHandle(buffer);
                OSFreeHandle(buffer);
            }
        } while ((flags & 0x20) != 0);
        uint32_t id = 0;
        // The first argument is 1 on the opening call and 0 on later ones, while the same id
        // variable is passed each time. The scan ends when the call returns 0.
        for (int32_t first = 1; IdTableScan(table, first, &id) != 0; first = 0) {
            uint32_t note = 0;
            NoteOpen(loaded.database, id, 0, &note);
            for (const char* name : names) {
                uint16_t type = 0;
                BlockId value{};
                uint32_t length = 0;
                auto nameLength = static_cast<uint16_t>(std::char_traits<char>::length(name));
                // The first lookup passes null for every output and only tests that the item is
                // there; the second fetches type, value and length. The conversion runs only if
                // both return 0.
                if (ItemLookup(note, name, nameLength, nullptr, nullptr, nullptr, nullptr) == 0 &&
                    ItemLookup(note, name, nameLength, nullptr, &type, &value, &length) == 0) {
                    // The limit of 255 stays one below the size of the text buffer. The text is
                    // overwritten by the next item, as only the cost of converting matters.
                    ItemValueToText(type, value, length, text, 255, ',');
                }
            }
            NoteClose(note);
        }
        IdTableDestroy(table);
    }
    if (!LibraryLeftNothing()) {
        state.SkipWithError("the export left objects behind");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNotes);
}
BENCHMARK(BM_ServeExport100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
