# GoogleTest for every test folder: GTest::gtest and GTest::gtest_main, found once from the
# top-level CMakeLists.txt, so that every folder below sees the targets.
#
# By default the installed package (find_package). With CORVANE_GTEST_SOURCE_DIR, GoogleTest
# is built from those sources with this build's compiler — the way to get it for a cross
# target that has no GoogleTest package (MinGW).
if(CORVANE_GTEST_SOURCE_DIR)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # WebAssembly (WASI) has no threads; its exceptions are off, which GoogleTest sees itself.
  if(CORVANE_WASI)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(${CORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # WASI has no dup, dup2 or mkstemp: no capture of the standard streams. Its C++ library
  # has no exceptions, which GoogleTest's own flags would turn on again.
  if(CORVANE_WASI)
    target_compile_definitions(gtest PUBLIC GTEST_HAS_STREAM_REDIRECTION=0 GTEST_HAS_EXCEPTIONS=0)
    target_compile_options(gtest PRIVATE -fno-exceptions)
    target_compile_options(gtest_main PRIVATE -fno-exceptions)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
