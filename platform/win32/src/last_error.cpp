// The calling thread's last error, as the Windows calls of this layer set it.
#include "emu_state.h"

namespace win32emu::detail {
namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

void SetError(DWORD error) {
    lastError = error;
}

}  // namespace win32emu::detail

extern "C" {

DWORD WINAPI GetLastError(void) {
    return win32emu::detail::lastError;
}

void WINAPI SetLastError(DWORD error) {
    win32emu::detail::lastError = error;
}

}  // extern "C"
