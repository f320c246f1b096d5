# Windows, 64-bit (x64), with Debian's mingw-w64; the rest in toolchain-mingw.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RQ_MINGW x86_64-w64-mingw32)
# wine64, or plain wine, which finds it too.
set(RQ_WINE_NAMES wine64 wine)
set(RQ_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
