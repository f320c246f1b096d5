# Windows, 32-bit (x86), with Debian's mingw-w64; the rest in toolchain-mingw.cmake.
# The programs run on 32-bit Windows and on 64-bit Windows alike.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(RQ_MINGW i686-w64-mingw32)
# Debian's 32-bit loader (package wine32, of the i386 architecture).
set(RQ_WINE_NAMES wine)
set(RQ_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
