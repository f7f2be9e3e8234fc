// Internal: the message routine the host bound, for 393 OSGetMessageRoutine.
#pragma once

#include "notescore/database.h"

namespace notescore::detail {

// The routine BindMessageRoutine bound last, or null.
MessageRoutineFn BoundMessageRoutine();

}  // namespace notescore::detail
