#!/usr/bin/env bash
# Builds the program and runs every test: the mutation campaign's list checked against the
# sources, a normal build (calculation, command line, window
# and end-to-end tests, the slow ones included, and the replays of the fuzz corpora), the
# Debian package built, installed into a scratch root and started, the README's run command
# in a pristine Debian 12 root made with debootstrap, the calculation with the
# portable Extended backend forced (its tests and fuzz replays), the calculation as
# WebAssembly (its tests under Node's WASI, calc.js byte for byte against the native
# program) and the web page (its modules under node --test, the page in headless Chromium),
# an AddressSanitizer +
# UndefinedBehaviorSanitizer build that runs every test again but the slow ones, then cross
# builds run under emulators: ARM64 Linux under qemu (calculation, command line and window)
# and 64-bit Windows under wine (everything, the window and its end-to-end runs included,
# with the x87 backend; everything but the window with the portable one), and the Windows
# installer and zip, installed and uninstalled under wine. Qt for Windows is built from
# Debian's source the first time (scripts/windows_qt.sh) and kept in a cache for later runs.
# On Debian 12, as root, it first installs whatever build and test packages are missing.
# At the end it says how long each stage took.
#
#   scripts/test.sh            everything, as above (the README's test command, and CI's)
#   scripts/test.sh --quick    the mutation campaign's list, the normal build and every
#                              test of it but the slow ones: no
#                              package, sanitizer or cross builds, and nothing on the machine
#                              changed but missing native packages installed
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
case "${1:-}" in
    "") ;;
    --quick) quick=true ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

source scripts/packages.sh

jobs=2
stage_names=()
stage_seconds=()
stage_name=""
stage_start=$SECONDS

end_stage() {
    [ -n "$stage_name" ] || return 0
    stage_names+=("$stage_name")
    stage_seconds+=($((SECONDS - stage_start)))
    stage_name=""
}
stage() {
    end_stage
    stage_name=$1
    stage_start=$SECONDS
    echo "== $1 =="
}

stage "packages"
if $quick; then
    install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
else
    enable_arm64_packages
    install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    install_missing_packages --no-install-recommends "${CROSS_PACKAGES[@]}" "${ARM64_PACKAGES[@]}"
fi

# Every fault of the mutation campaign still names a text that its file holds exactly once
# (no build: a second).
stage "the mutation campaign's list"
bash scripts/mutation_campaign.sh --check

stage "normal build"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_BUILD_UI=ON -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCH=ON -DCORVANE_SANITIZE=OFF
cmake --build build/test -j"$jobs"
if $quick; then
    ctest --test-dir build/test --output-on-failure --label-exclude slow
    end_stage
    echo "== time per stage =="
    for i in "${!stage_names[@]}"; do
        printf '%6d s  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"
    done
    printf '%6d s  in all (quick: the slow tests, the package, sanitizer and cross builds left out)\n' "$SECONDS"
    exit 0
fi
ctest --test-dir build/test --output-on-failure

stage "Debian package: build, install into a scratch root, check, start"
bash packaging/package_test.sh build/test

stage "the run command in a pristine Debian 12 root (debootstrap)"
bash scripts/fresh_check.sh

stage "portable Extended backend (calculation only)"
cmake -S . -B build/soft -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALC_SOFT_EXTENDED=ON \
    -DCORVANE_BUILD_UI=OFF -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCH=ON -DCORVANE_SANITIZE=OFF
cmake --build build/soft -j"$jobs"
ctest --test-dir build/soft --output-on-failure --label-exclude slow

# WebAssembly (wasm32-wasi, portable backend): the calculation's tests under Node's WASI as
# the other cross builds' run under their emulators, calc.js's own tests, and calc.js
# against the native program of the normal build, byte for byte, on 200,000 seeded lines
# (about two minutes; a mismatch prints the seed to replay it with).
stage "WebAssembly: the calculation's tests under Node, calc.js against the native build"
install_wasm_packages
cmake -S . -B build/wasm --toolchain cmake/toolchains/wasm32-wasi.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCORVANE_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DCORVANE_BUILD_UI=OFF -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCH=OFF -DCORVANE_SANITIZE=OFF
cmake --build build/wasm -j"$jobs"
ctest --test-dir build/wasm --output-on-failure --label-exclude slow -j"$jobs"
CORVANE_CALC_WASM=build/wasm/web/wasm/corvane_calc.wasm node --test web/tests/calc.test.mjs
node web/tests/differential.mjs --cli build/test/cli/corvane-calc-cli \
    --normalize build/test/web/wasm/corvane_normalize_lines \
    --wasm build/wasm/web/wasm/corvane_calc.wasm --work build/differential

stage "web page: its modules' tests, then the page in Chromium, Firefox, WebKitGTK and WPE WebKit"
bash scripts/test_web.sh

stage "sanitizer build (ASan + UBSan)"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug \
    -DCORVANE_BUILD_UI=ON -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCH=OFF -DCORVANE_SANITIZE=ON
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan --output-on-failure --label-exclude slow

# The cross builds run every test of the tree (the end-to-end test is native only) except the
# slow ones, which repeat the normal build's checks at a length an emulator makes too costly.
stage "ARM64 Linux under qemu (calculation and window)"
cmake -S . -B build/arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_BUILD_UI=ON -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCH=OFF -DCORVANE_SANITIZE=OFF
cmake --build build/arm64 -j"$jobs"
ctest --test-dir build/arm64 --output-on-failure --label-exclude slow -j"$jobs"

stage "Qt for Windows: built from Debian's source once, then taken from the cache"
mkdir -p build
bash scripts/windows_qt.sh | tee build/windows-qt.txt   # its last line is Qt's prefix
windows_qt=$(tail -n 1 build/windows-qt.txt)

# The x87 build is the Windows program (the window with its static Qt, as it ships); the
# portable backend's build checks the calculation only.
for backend in x87 portable; do
    soft=OFF ui=ON
    [ "$backend" = portable ] && soft=ON ui=OFF
    stage "64-bit Windows (MinGW-w64) under wine, $backend Extended backend"
    build=build/windows-$backend
    cmake -S . -B "$build" --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALC_SOFT_EXTENDED="$soft" -DCMAKE_PREFIX_PATH="$windows_qt" \
        -DCORVANE_GTEST_SOURCE_DIR=/usr/src/googletest \
        -DCORVANE_BUILD_UI="$ui" -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCH=OFF -DCORVANE_SANITIZE=OFF
    cmake --build "$build" -j"$jobs"
    status=0
    ctest --test-dir "$build" --output-on-failure --label-exclude slow -j"$jobs" || status=$?
    # Wine's server would otherwise linger half a minute after the last test.
    WINEPREFIX="$PWD/$build/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
    [ "$status" -eq 0 ] || exit "$status"
done

stage "Windows installer and zip: built, installed silently under wine, started, uninstalled"
bash packaging/windows/installer_test.sh build/windows-x87
end_stage

echo "== time per stage =="
for i in "${!stage_names[@]}"; do
    printf '%6d s  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"
done
printf '%6d s  in all\n' "$SECONDS"
