// The text of the formula a computation evaluated last, for the activity record: taken from
// the live computation, or from the program the record kept when the computation ended.
#include <new>

#include "activity_record.h"
#include "program.h"
#include "registry.h"

namespace notescore::detail {

std::string EvaluatedFormulaText(const ExportActivity& activity) {
    const void* program = activity.evaluatedProgram.get();
    if (activity.evaluatedComputation != 0) {
        const ObjectRecord* record = FindObject(activity.evaluatedComputation, ObjectKind::Computation);
        program = record == nullptr ? nullptr : record->shared.get();
    }
    if (program == nullptr) {
        return std::string();
    }
    try {
        return formula::ProgramToSource(*static_cast<const formula::Program*>(program));
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

}  // namespace notescore::detail
