/* The loader's entry: the instance handle is all the filter keeps; nothing else is set up
 * at load or torn down at unload. */
#include "entry_points.h"
#include "module_state.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reason;
    (void)reserved;
    ModuleInstance = instance;
    return TRUE;
}
