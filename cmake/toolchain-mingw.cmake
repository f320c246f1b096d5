# What the Windows toolchains share; toolchain-mingw64.cmake and
# toolchain-mingw32.cmake say which Windows before they include it:
#   CMAKE_SYSTEM_PROCESSOR, RQ_MINGW  the target and the compilers' prefix
#   RQ_WINE_NAMES                     the Wine loaders that run such programs
#   RQ_WINE_ARCH                      the Windows of the tests' Wine prefix
#
# Debian's mingw-w64 cross compilers, posix-threads flavour: the
# win32-threads one has no std::mutex, which GoogleTest needs. Every program
# is linked statically so that it runs with no DLL beside it, and CTest runs
# the tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${RQ_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RQ_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RQ_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RQ_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian keeps its Wine loaders out of PATH, in /usr/lib/wine. The tests'
# Wine prefix, RQ_WINE_PREFIX, lives in the build folder. A new prefix is
# made for the build's Windows: left to itself, even the 32-bit loader makes
# a 64-bit one, so the launchers run with WINEARCH set.
find_program(RQ_WINE NAMES ${RQ_WINE_NAMES} HINTS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
set(RQ_WINE_ARCH ${RQ_WINE_ARCH} CACHE STRING "The Windows of the tests' Wine prefix (WINEARCH)" FORCE)
# Wine's spooler hands jobs to CUPS: under the tests, to their own print
# service alone (cmake/wine-env.sh), never to the machine's queues.
include(${CMAKE_CURRENT_LIST_DIR}/PrintService.cmake)
set(RQ_WINE_SHELL /usr/bin/env WINEARCH=${RQ_WINE_ARCH} RQ_CUPS_SERVER=${RQ_CUPS_SERVER} /bin/sh)
set(RQ_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
if(RQ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${RQ_WINE_SHELL} ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${RQ_WINE_PREFIX} ${RQ_WINE})
endif()
