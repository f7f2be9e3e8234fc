// The item names of a formula, for a host that checks them against its documents.
#include <algorithm>
#include <set>

#include "compiler.h"
#include "notescore/formula.h"

namespace notescore {

std::vector<FormulaItemName> FormulaItemNames(std::string_view source) {
    formula::Program program;
    FormulaError error;
    if (formula::CompileSource(source, program, error) != 0) {
        return {};
    }
    std::vector<FormulaItemName> names;
    for (const formula::Node& node : program.nodes) {
        if (node.op == formula::Op::Item) {
            names.push_back({node.text, node.line, node.column});
        }
    }
    // Each name stands at a place of its own, so a plain sort is stable enough, and it takes
    // no buffer that could be refused.
    std::sort(names.begin(), names.end(), [](const FormulaItemName& a, const FormulaItemName& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    std::set<std::string> seen;
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [&seen](const FormulaItemName& n) { return !seen.insert(formula::FoldName(n.name)).second; }),
        names.end());
    return names;
}

}  // namespace notescore
