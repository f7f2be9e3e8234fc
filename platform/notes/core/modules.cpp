// The host's side of the operating-system services: the message routine the host binds,
// and the 32-bit tokens that stand for its modules (the operations that read them are in
// ops/messages.cpp).
#include <cstdint>
#include <unordered_map>

#include "modules_internal.h"
#include "notescore/database.h"
#include "registry.h"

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

namespace detail {

MessageRoutineFn BoundMessageRoutine() {
    return Os().routine;
}

}  // namespace detail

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
