// Operating-system services for the library: 393 OSGetMessageRoutine hands out the host's
// message routine, 707 OSLoadString loads a string from a module's string table. Also the
// host side: binding the routine and giving modules their 32-bit tokens.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#if defined(_WIN32) || defined(NOTESCORE_HAVE_WIN32EMU)
#include <windows.h>
#define NOTESCORE_LOADS_STRINGS 1
#endif

#include "call_gate.h"
#include "memory_guard.h"
#include "db_state.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "registry.h"
#include "utf8_text.h"

namespace notescore {
namespace {

struct OsState {
    MessageRoutineFn routine = nullptr;
    std::unordered_map<void*, uint32_t> tokens;
    std::unordered_map<uint32_t, void*> modules;
    uint32_t nextToken = 0x00010000u;
};

OsState& Os() {
    static OsState state;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        detail::OnReset([] { Os() = OsState{}; });
    }
    return state;
}

// A 32-bit build hands out the module handle itself, as the client does.
constexpr bool kHandleIsToken = sizeof(void*) == sizeof(uint32_t);

}  // namespace

void BindMessageRoutine(MessageRoutineFn routine) {
    Os().routine = routine;
}

uint32_t ModuleToken(void* module) {
    if (module == nullptr) {
        return 0;
    }
    if (kHandleIsToken) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
    }
    OsState& os = Os();
    auto it = os.tokens.find(module);
    if (it != os.tokens.end()) {
        return it->second;
    }
    uint32_t token = os.nextToken++;
    os.tokens.emplace(module, token);
    os.modules.emplace(token, module);
    return token;
}

void* ModuleFromToken(uint32_t token) {
    if (token == 0) {
        return nullptr;
    }
    if (kHandleIsToken) {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(token));
    }
    auto& modules = Os().modules;
    auto it = modules.find(token);
    return it == modules.end() ? nullptr : it->second;
}

}  // namespace notescore

using namespace notescore;

extern "C" {

void* NOTESAPI OSGetMessageRoutine(uint16_t code) {
    return detail::OrWhenMemoryRunsOut<void*>(nullptr, [&]() -> void* {
        if (detail::EnterCall(ORDINAL_OSGetMessageRoutine, 0)) {
            return nullptr;
        }
        if (code != MESSAGE_ROUTINE_CODE || Os().routine == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<void*>(Os().routine);
    });
}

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
