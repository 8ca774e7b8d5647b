# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The -posix compilers, not the -win32 ones: C++ threads and mutexes need the posix thread model.
# Part of the Windows toolchain's recipe (scripts/windows/toolchain.sh): changing this file rebuilds
# the cached libraries and Qt, so settings that only kpxml's own build needs go into the `windows`
# preset instead.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers only from the MinGW sysroot and the toolchain's own prefix (KPXML_WINDOWS_PREFIX,
# the cache folder the toolchain is installed into), never from the Linux system; programs (moc,
# pkg-config, ...) from the Linux system.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KPXML_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(KPXML_WINDOWS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${KPXML_WINDOWS_PREFIX}")
    list(PREPEND CMAKE_PREFIX_PATH "${KPXML_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
