// Laying out what the client hands the filter: the description loaded into the core, the
// column descriptors in one block, and the view record.
#include "view_setup.h"

#include "notescore/formula.h"

namespace host {

PreparedView::~PreparedView() {
    columns_.Release();
    if (loadedOk_) {
        notescore::UnloadDescription(loaded_);
    }
}

bool PreparedView::Prepare(const std::string& descriptionPath, std::string& error) {
    notescore::DescriptionError loadError;
    if (!notescore::LoadDescriptionFile(descriptionPath, loaded_, &loadError)) {
        error = loadError.ToString();
        outOfMemory_ = loadError.outOfMemory;
        return false;
    }
    loadedOk_ = true;
    notescore::FormulaError formulaError;
    if (!columns_.Build(loaded_.columns, &formulaError, &loaded_.compiledFormulas)) {
        error = descriptionPath + ": the column descriptors cannot be built: " + formulaError.message;
        return false;
    }
    record_ = host::BuildViewRecord(loaded_, columns_);
    return true;
}

}  // namespace host
