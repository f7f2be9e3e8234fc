// Formula speed: compiling a formula of a few terms, and evaluating it against a small
// note, directly and through the ordinal operations as the row writer drives them.
#include <benchmark/benchmark.h>

#include <string>

#include "formula_cell.h"
#include "note_model.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/formula.h"
#include "notescore/timedate.h"

namespace {

// With the Amount of 12.5 from SmallNote the condition holds, so a run goes through the
// comparison, the upper-casing, the number-to-text conversion and the concatenations. An Amount of
// 10 or less would time only the short branch that returns Subject.
const char kFormula[] = "@If(Amount > 10; @UpperCase(Subject) + \" (\" + @Text(Amount) + \")\"; Subject)";

// One byte buffer serves all three values: each push_back stores a copy, so encoding the next
// value leaves the earlier items alone. Tags is not read by kFormula.
notescore::detail::StoredNote SmallNote() {
    notescore::detail::StoredNote note;
    note.id = 0x123;
    std::vector<uint8_t> bytes;
    notescore::EncodeValue(notescore::Value::Text("Quarterly report"), bytes);
    note.items.push_back({"Subject", bytes});
    notescore::EncodeValue(notescore::Value::Number(12.5), bytes);
    note.items.push_back({"Amount", bytes});
    notescore::EncodeValue(notescore::Value::TextList({"red", "green", "blue"}), bytes);
    note.items.push_back({"Tags", bytes});
    return note;
}

// Times the whole way from source text to compiled bytes, with a new result on each pass.
// DoNotOptimize keeps the compiler from dropping work whose result is otherwise unused.
void BM_Compile(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = notescore::CompileFormulaBytes(kFormula);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_Compile);

// The formula is compiled once before the loop, so only turning the bytes back into source is
// timed. The output string is reused from pass to pass.
void BM_Decompile(benchmark::State& state) {
    auto bytes = notescore::CompileFormulaBytes(kFormula);
    std::string source;
    for (auto _ : state) {
        notescore::DecompileFormulaBytes(bytes.data(), bytes.size(), source);
        benchmark::DoNotOptimize(source.data());
    }
}
BENCHMARK(BM_Decompile);

// Evaluates against a plain StoredNote passed by pointer, without opening a note or locking a
// handle. Comparing it with BM_CellThroughOperations shows what the operations add, though that
// one also compiles the formula on every pass.
void BM_Evaluate(benchmark::State& state) {
    auto note = SmallNote();
    auto bytes = notescore::CompileFormulaBytes(kFormula);
    notescore::Value result;
    for (auto _ : state) {
        notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), &note, result);
        benchmark::DoNotOptimize(result.texts.data());
    }
}
BENCHMARK(BM_Evaluate);

// One formula cell as the library computes it: FormulaCompile (2040), OSLockHandle (182),
// ComputeStart (2412), ComputeEvaluate (2429), the result locked, unlocked and freed
// (182, 183 OSUnlockHandle, 143 OSFreeHandle), ComputeEnd (2413).
void BM_CellThroughOperations(benchmark::State& state) {
    notescore::ResetCore();
    uint32_t database = notescore::CreateDatabase("bench");
    notescore::AddNote(database, 0x123);
    // The temporary note outlives the loop because the range is bound directly to its data member.
    // Taking the items through a function returning a reference would not extend its life before
    // C++23.
    for (const auto& item : SmallNote().items) {
        // The bytes are already encoded, so they are added raw and both evaluation benchmarks work
        // on the same three items.
        notescore::AddRawItem(database, 0x123, item.name, item.bytes);
    }
    uint32_t note = 0;
    // Opened once for all passes, so the cost of opening and closing a note is not in the cell's
    // figure.
    NoteOpen(database, 0x123, 0, &note);
    for (auto _ : state) {
        support::EvaluateFormula(kFormula, note, [](const uint8_t* bytes, uint32_t) {
            benchmark::DoNotOptimize(bytes);
            return Status{0};
        });
    }
    NoteClose(note);
    // Checked after the note is closed, so that the note opened here is not taken for something a
    // cell left behind.
    if (!notescore::LibraryLeftNothing()) {
        state.SkipWithError("the cell left library objects behind");
    }
    notescore::ResetCore();
}
BENCHMARK(BM_CellThroughOperations);

// @Unique and @Contains over lists of 65,535 entries, the most a list holds: one cell each.
notescore::detail::StoredNote LongListNote() {
    std::vector<std::string> entries;
    std::vector<std::string> needles;
    for (int i = 0; i < 65535; ++i) {
        // Numbers wrap at 40,000, so "entry 0" to "entry 25534" occur twice and @Unique has 25,535
        // duplicates to drop.
        entries.push_back("entry " + std::to_string(i % 40000));
        // No needle occurs within any entry, so a search cannot stop early at a match and has to
        // rule out every pair.
        needles.push_back("missing " + std::to_string(i));
    }
    notescore::detail::StoredNote note;
    note.id = 0x123;
    std::vector<uint8_t> bytes;
    notescore::EncodeValue(notescore::Value::TextList(entries), bytes);
    note.items.push_back({"Entries", bytes});
    notescore::EncodeValue(notescore::Value::TextList(needles), bytes);
    note.items.push_back({"Needles", bytes});
    return note;
}

// The formula is a parameter so that BENCHMARK_CAPTURE can register one body under several names,
// such as BM_LongList/Unique65535. Building the lists and compiling happen before the timed loop.
void BM_LongList(benchmark::State& state, const char* formula) {
    auto note = LongListNote();
    auto bytes = notescore::CompileFormulaBytes(formula);
    notescore::Value result;
    for (auto _ : state) {
        notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), &note, result);
        benchmark::DoNotOptimize(result.numbers.data());
    }
}
BENCHMARK_CAPTURE(BM_LongList, Unique65535, "@Unique(Entries)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongList, Contains65535x65535, "@Contains(Entries; Needles)")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
