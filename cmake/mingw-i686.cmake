# Cross build of the Windows DLL with Debian's MinGW-w64 compilers for 32-bit Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
# The compilers' win32 variant by name (Debian's packages g++-mingw-w64-i686-win32 and
# gcc-mingw-w64-i686-win32), not the unsuffixed names, which an alternatives link points at
# the win32 or the posix variant: the two build the same source into different bytes, and
# the DLL's bytes are to depend on the commit alone. The win32 variant's C++ runtime needs no
# thread library.
set(TABULOR_COMPILER_VARIANT win32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-${TABULOR_COMPILER_VARIANT})
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-${TABULOR_COMPILER_VARIANT})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_DLLTOOL ${TOOLCHAIN_PREFIX}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
