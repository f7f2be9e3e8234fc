// The records a host lays out for the filter: a column's formula compiled by the load is
// taken as it stands, so a loaded formula is compiled once; a column without it is compiled
// from its source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_records.h"
#include "notescore/audit.h"
#include "notescore/description.h"
#include "notescore/formula.h"
#include "notescore/memory.h"

namespace {

// The compiled block a descriptor of the array names, read from the descriptor's bytes.
std::vector<uint8_t> DescriptorFormula(const host::HostColumns& columns, std::size_t index) {
    std::vector<uint8_t> array = notescore::BlockContents(columns.ArrayHandle());
    const uint8_t* d = array.data() + index * host::kColDescSize;
    uint32_t handle = d[18] | d[19] << 8 | d[20] << 16 | static_cast<uint32_t>(d[21]) << 24;
    return notescore::BlockContents(handle);
}

TEST(HostRecordsTest, ALoadedFormulaIsCompiledOnce) {
    notescore::ResetCore();
    {
        const std::vector<notescore::ColumnDef> columns = {{"A", "", "Price * 2", 0, {}, {}},
                                                           {"B", "", "Price * 3", 0, {}, {}}};
        // The bytes the load kept for column A are another formula's: the builder must take
        // them as they are, and compile B, which has none.
        const std::vector<std::vector<uint8_t>> compiled = {notescore::CompileFormulaBytes("Price + 1"), {}};
        host::HostColumns built;
        notescore::FormulaError error;
        ASSERT_TRUE(built.Build(columns, &error, &compiled)) << error.message;
        EXPECT_EQ(DescriptorFormula(built, 0), compiled[0]);
        EXPECT_EQ(DescriptorFormula(built, 1), notescore::CompileFormulaBytes("Price * 3"));
    }
    // A description's load hands over its compiles, one per formula column.
    notescore::LoadedDescription loaded;
    notescore::DescriptionError failure;
    ASSERT_TRUE(notescore::LoadDescription(
        R"({"title": "t", "view": {"title": "v", "columns": [{"title": "N", "item": "N"},
            {"title": "F", "formula": "N + 1"}]}, "notes": [], "selection": []})",
        loaded, &failure))
        << failure.message;
    ASSERT_EQ(loaded.compiledFormulas.size(), 2u);
    EXPECT_TRUE(loaded.compiledFormulas[0].empty());
    EXPECT_EQ(loaded.compiledFormulas[1], notescore::CompileFormulaBytes("N + 1"));
    notescore::UnloadDescription(loaded);
    EXPECT_TRUE(notescore::LibraryLeftNothing()) << notescore::AuditReport();
    notescore::ResetCore();
}

}  // namespace
