#!/usr/bin/env bash
# Builds the web page: the calculation as WebAssembly (build/web/wasm, the wasm32-wasi
# toolchain), then the finished static site in build/web/site/ and a zip of it beside,
# build/web/corvane-calc-web.zip. The site's version is the project's (what
# `corvane-calc-cli --version` says); the service worker gets the list of every file of the
# site and a digest of their contents, so that any change is a new cache.
#
#   scripts/build_web.sh
#
# CORVANE_CALC_TREE (default: this checkout) names the tree whose calculation, wasm module
# and calc.js the site is built from.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/packages.sh
install_missing_packages "${WEB_BUILD_PACKAGES[@]}"

root=$PWD
calc_tree=$(cd "${CORVANE_CALC_TREE:-$root}" && pwd)
wasm_build=$root/build/web/wasm
site=$root/build/web/site

# --- 1. The calculation as WebAssembly: only its module, no tests.
cmake -S "$calc_tree" -B "$wasm_build" --toolchain "$calc_tree/cmake/toolchains/wasm32-wasi.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_UI=OFF -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$wasm_build" --target corvane_calc -j2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$wasm_build/CMakeCache.txt")
[[ -n $version ]] || { echo "build_web.sh: no project version in $wasm_build/CMakeCache.txt" >&2; exit 1; }

# --- 2. The site's files: the page, its modules, the module, the icons.
rm -rf "$site"
mkdir -p "$site/icons"
for file in index.html style.css support.js app.js input_rules.js share_link.js box_typing.js box_rewrites.js \
    worker_client.js update.js chart.js worker.js worker_calls.js returns_rows.js returns_section.js tables_client.js \
    tables_worker.js tables_work.js manifest.webmanifest; do
    cp "web/$file" "$site/$file"
done
cp "$calc_tree/web/calc.js" "$site/calc.js"
cp "$wasm_build/web/wasm/corvane_calc.wasm" "$site/corvane_calc.wasm"
cp packaging/icons/corvane-calc.svg "$site/icons/corvane-calc.svg"
for size in 192 512; do
    rsvg-convert --width "$size" --height "$size" packaging/icons/corvane-calc.svg \
        -o "$site/icons/corvane-calc-$size.png"
done
# The page shows its version; calc.js refuses a module of another version than its own.
sed -i "s/@VERSION@/$version/g" "$site/index.html" "$site/calc.js"

# --- 3. The service worker: the version, every file of the site and their digest.
files=$(cd "$site" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
digest=$(cd "$site" && printf '%s\n' "$files" | xargs sha256sum | sha256sum | cut -c1-16)
list=$(printf '%s\n' "$files" | sed "s/.*/'&'/" | paste -sd, - | sed 's/,/, /g')
sed -e "s/@VERSION@/$version/g" -e "s/@DIGEST@/$digest/g" -e "s|'@FILES@'|$list|" web/sw.js >"$site/sw.js"
if grep -q '@[A-Z]*@' "$site"/*.html "$site"/*.js; then
    echo "build_web.sh: a placeholder was left in the site" >&2
    exit 1
fi

# --- 4. The zip, the site's files at its top.
rm -f build/web/corvane-calc-web.zip
(cd "$site" && python3 -m zipfile -c ../corvane-calc-web.zip ./*)
echo "The page, version $version: $site/ and $root/build/web/corvane-calc-web.zip"
