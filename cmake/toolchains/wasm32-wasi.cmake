# Build for WebAssembly (wasm32-wasi) with Debian's Clang 19 and its WASI C and C++ libraries
# (clang-19 lld-19 llvm-19 wasi-libc libc++-19-dev-wasm32 libc++abi-19-dev-wasm32
# libclang-rt-19-dev-wasm32); tests run under Node's WASI (run_in_node_wasi.mjs):
#
#   cmake -S . -B build/wasm --toolchain cmake/toolchains/wasm32-wasi.cmake -DCMAKE_BUILD_TYPE=Release
#
# The target has no x87 unit, no threads, no exceptions and no working std::filesystem:
# the calculation uses the portable Extended backend, GoogleTest is built without threads
# and exceptions, and the command-line program is left out. web/wasm adds the module the
# page loads (corvane_calc.wasm).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Generic is no platform CMake knows by name: the project tells WASI apart by this.
set(CORVANE_WASI ON)

set(CORVANE_TARGET_TRIPLE wasm32-wasi)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${CORVANE_TARGET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${CORVANE_TARGET_TRIPLE})
set(CMAKE_AR llvm-ar-19 CACHE FILEPATH "Archiver for WebAssembly objects")
set(CMAKE_RANLIB llvm-ranlib-19 CACHE FILEPATH "Archive indexer for WebAssembly objects")

# Debian puts the WASI headers and libraries in /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi, which Clang finds with /usr as the sysroot. The sysroot is given
# as a flag, not as CMAKE_SYSROOT, so that finds are not rerooted into the host's /usr.
set(CMAKE_C_FLAGS_INIT "--sysroot=/usr -fno-exceptions")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr -fno-exceptions")
# The linker by its path: Clang refuses the name lld-19.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=/usr/bin/wasm-ld-19")
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_C .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)

# No library of the host is one of the target's: finds look only in the WASI library
# folder, which holds no package (GMP, MPFR and GoogleTest are left out or built).
set(CMAKE_FIND_ROOT_PATH /usr/lib/${CORVANE_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The only Extended backend there is for this target. No Qt and no Google Benchmark for
# WASI: no window, no benchmarks. GoogleTest only from its sources.
set(CALC_SOFT_EXTENDED ON CACHE BOOL "Use the portable integer Extended even where the x87 one exists")
set(CORVANE_BUILD_UI OFF CACHE BOOL "Build the window (needs Qt 6 Widgets)")
set(CORVANE_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks (needs Google Benchmark)")
if(EXISTS /usr/src/googletest)
  set(CORVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "Build GoogleTest from these sources (e.g. /usr/src/googletest) instead of using an installed one")
endif()

# Node before 20 (Debian 12 has 18) has WASI only behind --experimental-wasi-unstable-preview1;
# it is passed wherever Node takes it.
find_program(CORVANE_NODE NAMES node nodejs)
if(CORVANE_NODE)
  set(node_options --no-warnings)
  execute_process(COMMAND ${CORVANE_NODE} --experimental-wasi-unstable-preview1 -e 0
                  RESULT_VARIABLE node_takes_wasi_flag OUTPUT_QUIET ERROR_QUIET)
  if(node_takes_wasi_flag EQUAL 0)
    list(APPEND node_options --experimental-wasi-unstable-preview1)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CORVANE_NODE} ${node_options} ${CMAKE_CURRENT_LIST_DIR}/run_in_node_wasi.mjs)
endif()
