# Windows (64-bit) with Debian's mingw-w64 cross compilers, posix-threads
# flavour: the win32-threads one has no std::mutex, which GoogleTest needs.
# Every program is linked statically so that it runs with no DLL beside it,
# and CTest runs the tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RQ_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RQ_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RQ_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RQ_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RQ_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian keeps the 64-bit loader out of PATH; plain wine finds it too. The
# tests' Wine prefix lives in the build folder unless WINEPREFIX says else.
find_program(RQ_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(RQ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix ${RQ_WINE})
endif()
