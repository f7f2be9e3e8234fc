// The message operations: 393 OSGetMessageRoutine hands out the host's message routine,
// 707 OSLoadString loads a string from a module's string table (the host's side of both is
// core/modules.cpp).
#include <algorithm>
#include <cstring>

#if defined(_WIN32) || defined(NOTESCORE_HAVE_WIN32EMU)
#include <windows.h>
#define NOTESCORE_LOADS_STRINGS 1
#endif

#include "call_gate.h"
#include "memory_guard.h"
#include "db/db_state.h"
#include "modules_internal.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "utf8_text.h"

using namespace notescore;

extern "C" {

// 393 OSGetMessageRoutine: the host's message routine, for code 3; null when none is bound.
void* NOTESAPI OSGetMessageRoutine(uint16_t code) {
    return detail::OrWhenMemoryRunsOut<void*>(nullptr, [&]() -> void* {
        if (detail::EnterCall(ORDINAL_OSGetMessageRoutine, 0)) {
            return nullptr;
        }
        MessageRoutineFn routine = detail::BoundMessageRoutine();
        if (code != MESSAGE_ROUTINE_CODE || routine == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<void*>(routine);
    });
}

// 707 OSLoadString: the numbered string of the module's string table, at most max bytes
// (cut between characters) and a NUL; its length, 0 when there is none.
uint16_t NOTESAPI OSLoadString(uint32_t module, uint16_t number, char* buffer, uint16_t max) {
    return detail::OrWhenMemoryRunsOut<uint16_t>(0, [&]() -> uint16_t {
        if (!detail::BeginTextOut(ORDINAL_OSLoadString, module, buffer)) {
            return 0;
        }
        void* instance = ModuleFromToken(module);
        if (instance == nullptr) {
            return 0;
        }
#if defined(NOTESCORE_LOADS_STRINGS)
        // bufferMax counts the NUL: max characters and the terminator fit in max + 1 bytes.
        int copied = LoadStringA(static_cast<HINSTANCE>(instance), number, buffer, static_cast<int>(max) + 1);
        if (copied <= 0) {
            buffer[0] = '\0';
            return 0;
        }
        auto length = static_cast<uint16_t>(std::min<int>(copied, max));
        if (length == max) {
            // The string may have gone on past max bytes: a character cut there is left out.
            length = static_cast<uint16_t>(utf8::WithoutCutTail(std::string_view(buffer, length)));
        }
        buffer[length] = '\0';
        return length;
#else
        (void)number;
        (void)max;
        return 0;  // this build has no string tables to read
#endif
    });
}

}  // extern "C"
