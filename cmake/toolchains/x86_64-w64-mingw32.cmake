# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix), tests run
# under wine64:
#
#   cmake -S . -B build/windows --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DCORVANE_BUILD_UI=OFF -DCORVANE_BUILD_BENCH=OFF \
#         -DCORVANE_GTEST_SOURCE_DIR=/usr/src/googletest
#
# With the window: -DCORVANE_BUILD_UI=ON -DCMAKE_PREFIX_PATH=<prefix>, the Qt for Windows
# that scripts/windows_qt.sh builds (it prints the prefix). Qt's tools (moc, rcc, uic) are
# the build machine's own, of the same version: QT_HOST_PATH defaults to /usr.
#
# The programs link their C and C++ runtimes statically, so they start on any Windows (and
# under wine) without MinGW's DLLs beside them. Wine gets its own prefix in the build folder
# (CORVANE_WINEPREFIX), runs quiet and needs no display.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANE_TARGET_TRIPLE x86_64-w64-mingw32)
# The posix flavour: std::thread and std::mutex (GoogleTest uses them) need its threads.
set(CMAKE_C_COMPILER ${CORVANE_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANE_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANE_TARGET_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_TARGET_TRIPLE})
# Packages are looked for only in the target's folders: the Qt for Windows given in
# CMAKE_PREFIX_PATH is one of them (as Qt's own qt-cmake does it).
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host's Qt 6 tools")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(CORVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CORVANE_WINE64)
  set(CORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix the tests run in")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      sh ${CMAKE_CURRENT_LIST_DIR}/run_in_wine.sh ${CORVANE_WINE64} ${CORVANE_WINEPREFIX})
endif()
