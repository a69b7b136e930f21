# Cross build for 32-bit Windows (i686) with Debian's mingw-w64. The -win32
# compilers: the game has no thread of its own, and the -posix ones link in a
# threads library that imports calls Windows XP lacks. The C and C++ runtimes
# are linked in, so the game needs nothing beside it but Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_DLLTOOL i686-w64-mingw32-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The game's doubles must round as on every other build, or play and its
# replays would differ: SSE2 arithmetic, not the x87's wider registers.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# The header's versions say what the program loads on: Windows XP, which is
# 5.1 for 32-bit Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--major-os-version,5,--minor-os-version,1,--major-subsystem-version,5,--minor-subsystem-version,1")
# Tests and tools built for Windows run under Wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
