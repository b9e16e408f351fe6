# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64),
# the posix-threads variant: GoogleTest needs std::thread and std::mutex.
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DSIRUTIN_QT=OFF ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kohde x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kohde}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kohde}-g++-posix)
set(CMAKE_RC_COMPILER ${kohde}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${kohde})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread go inside every .exe, so the programs
# run under Wine (or on Windows) without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Programs built here run under Wine: Debian's wine64 puts its loader in
# /usr/lib/wine. The Wine prefix is a folder of the build tree, and Wine keeps
# quiet and leaves out its .NET and HTML engines, which no test needs.
find_program(SIRUTIN_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(SIRUTIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${SIRUTIN_WINE})
endif()
