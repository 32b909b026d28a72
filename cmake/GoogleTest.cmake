# GoogleTest for every test folder: GTest::gtest and GTest::gtest_main, found once from the
# top-level CMakeLists.txt, so that every folder below sees the targets.
#
# By default the installed package (find_package). With CORVANE_GTEST_SOURCE_DIR, GoogleTest
# is built from those sources with this build's compiler — the way to get it for a cross
# target that has no GoogleTest package (MinGW).
if(CORVANE_GTEST_SOURCE_DIR)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
