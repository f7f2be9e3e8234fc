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
        return false;
    }
    loadedOk_ = true;
    notescore::FormulaError formulaError;
    if (!columns_.Build(loaded_.columns, &formulaError)) {
        error = descriptionPath + ": the column descriptors cannot be built: " + formulaError.message;
        return false;
    }
    notescore::ViewRecordFields fields;
    fields.database = loaded_.database;
    fields.collection = loaded_.collection;
    fields.selection = loaded_.selection;
    fields.columnCount = columns_.Count();
    fields.columnArray = columns_.ArrayHandle();
    record_ = notescore::BuildViewRecord(fields);
    return true;
}

}  // namespace host
