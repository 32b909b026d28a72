# The Debian packages the build and the tests need, and helpers that install the missing
# ones. Sourced by run.sh and test.sh.

# qt6-translations-l10n: the toolkit's own texts (context menus, the OK button) in Chinese.
# libxcb1-dev: the window empties its title on X11 itself (ui/src/empty_title.cpp).
BUILD_PACKAGES=(build-essential cmake qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev libxcb1-dev
    fonts-wqy-microhei)
# libfast-float-dev: the calculation reads decimals with fast_float (header only), in every build.
BUILD_PACKAGES+=(libfast-float-dev)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev libgmp-dev libmpfr-dev xvfb xauth openbox xdotool xclip x11-utils imagemagick)
# pkg-config: the start-up probe of bench/startup_compare.sh.
TEST_PACKAGES+=(pkg-config)
TEST_PACKAGES+=(dpkg-dev file desktop-file-utils appstream at-spi2-core python3-pyatspi)
# The cross builds of the tests: ARM64 Linux under qemu, 64-bit Windows (MinGW-w64) under
# wine. GoogleTest for Windows is built from the sources of `googletest`.
CROSS_PACKAGES=(g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64-posix wine64 googletest)
# The Windows program: Qt built from Debian's source (scripts/windows_qt.sh; apt-get source
# needs dpkg-dev, above; Qt's build ninja-build and perl), its installer (nsis), the
# check of its resources (icoutils: wrestool) and wine's own fonts (fonts-wine: Tahoma,
# and Marlett, which draws the buttons of Windows' title bars).
CROSS_PACKAGES+=(ninja-build perl nsis icoutils fonts-wine)
# The ARM64 libraries, from Debian multiarch beside the host's (see enable_arm64_packages).
ARM64_PACKAGES=(libgtest-dev:arm64 libgmp-dev:arm64 qt6-base-dev:arm64 libgl-dev:arm64 libxcb1-dev:arm64)
# The calculation as WebAssembly (cmake/toolchains/wasm32-wasi.cmake): Clang 19 and its WASI
# C and C++ libraries, llvm-19 for llvm-ar-19; its tests run under Node (nodejs, 18 or later),
# GoogleTest built from the sources of `googletest`. nodejs only where no node is found
# (some machines bring a newer one; see install_wasm_packages).
WASM_PACKAGES=(clang-19 lld-19 llvm-19 wasi-libc libc++-19-dev-wasm32 libc++abi-19-dev-wasm32
    libclang-rt-19-dev-wasm32 googletest)
# The web page (scripts/build_web.sh, run_web.sh, test_web.sh): the calculation as
# WebAssembly, as above, and rsvg-convert for the page's icons; Chromium headless and a font
# for Chinese for the screenshots and the tests.
WEB_BUILD_PACKAGES=(cmake libfast-float-dev "${WASM_PACKAGES[@]}" librsvg2-bin)
WEB_TEST_PACKAGES=(chromium fonts-wqy-microhei)
# The page end to end in the other engines (web/tests/browser/engines.test.js): Firefox ESR
# (over WebDriver BiDi), WebKitGTK (WebKitWebDriver under Xvfb; PyGObject and WebKit2's
# introspection data for a bare window of exactly a phone's size) and WPE WebKit 2.38
# (WPEWebDriver, and the library that brings its MiniBrowser), headless: the oldest WebKit
# here, as on the oldest iPhones the page supports.
WEB_TEST_PACKAGES+=(firefox-esr webkit2gtk-driver gir1.2-webkit2-4.1 python3-gi xvfb
    wpewebkit-driver libwpewebkit-1.1-0)
# Only for the fuzz campaign (scripts/fuzz_campaign.sh): Clang and its libFuzzer.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# Only for remaking the table of a spreadsheet's IRR in calc/tests/horizon_rate_test.cpp
# (calc/tests/make_irr_table.py runs LibreOffice Calc headless); the tests use the table.
SPREADSHEET_PACKAGES=(libreoffice-calc-nogui python3)

corvane_sudo=()
[ "$(id -u)" -ne 0 ] && corvane_sudo=(sudo)
corvane_apt_updated=false

# install_missing_packages [--no-install-recommends] PACKAGE...
install_missing_packages() {
    local options=()
    [ "${1:-}" = --no-install-recommends ] && { options+=("$1"); shift; }
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if ! $corvane_apt_updated; then
        # The package lists' lock has no timeout of its own: another apt-get holding it
        # (updating too) is waited for, for up to 15 minutes.
        local tries=0
        until "${corvane_sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update; do
            tries=$((tries + 1))
            [ "$tries" -lt 90 ] || return 1
            sleep 10
        done
        corvane_apt_updated=true
    fi
    # Another install running on the machine holds dpkg's lock: wait for it rather than fail.
    "${corvane_sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=900 install -y "${options[@]}" "${missing[@]}"
}

# Lets apt install arm64 packages beside the host's; the next install reads the arm64 lists.
enable_arm64_packages() {
    [ "$(dpkg --print-architecture)" = arm64 ] && return 0
    dpkg --print-foreign-architectures | grep -qx arm64 && return 0
    echo "Adding the arm64 architecture to dpkg"
    "${corvane_sudo[@]}" dpkg --add-architecture arm64
    corvane_apt_updated=false
}

# The WebAssembly build's packages, and Debian's nodejs when there is no node at all.
install_wasm_packages() {
    install_missing_packages --no-install-recommends "${WASM_PACKAGES[@]}"
    install_node_if_missing
}

# Debian's nodejs and npm, unless a node and an npm are already there (a newer Node.js
# installed otherwise is kept as it is).
install_node_if_missing() {
    if command -v node >/dev/null && command -v npm >/dev/null; then return 0; fi
    install_missing_packages nodejs npm
}
