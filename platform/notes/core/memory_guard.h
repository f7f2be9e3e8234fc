// Internal: the body of an ordinal operation, run so that memory running out fails the
// operation with ERR_NO_MEMORY instead of unwinding into its caller, the filter, which is C
// and cannot catch. The body leaves nothing half made when it throws (what it registers, it
// registers last), and the activity record counts the failure for the host's report.
#pragma once

#include <new>

#include "activity_record.h"
#include "notescore/status.h"

namespace notescore::detail {

template <typename Result, typename Body>
Result OrWhenMemoryRunsOut(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        RecordMemoryRanOut();
        return failure;
    }
}

template <typename Body>
Status FailingWithoutMemory(Body&& body) noexcept {
    return OrWhenMemoryRunsOut<Status>(ERR_NO_MEMORY, static_cast<Body&&>(body));
}

}  // namespace notescore::detail
