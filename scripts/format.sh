#!/usr/bin/env bash
# Formats the C++ sources of the tree (the tracked *.cpp and *.h files, the fuzz corpora
# left out) with clang-format, by the .clang-format files: the top one, and ui/'s for the
# window's code; and the page's scripts, styles and tests with prettier (web/.prettierrc.json,
# pinned in web/package-lock.json), where `npm ci` in web/ has installed it. With --check it
# changes nothing, reports each place it would change and fails if there is one.
#
#   scripts/format.sh [--check]
#
# CLANG_FORMAT names the program (default: clang-format-14 where installed, the version the
# style files were written for, else clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-}
if [ -z "$clang_format" ]; then
    clang_format=clang-format
    command -v clang-format-14 >/dev/null && clang_format=clang-format-14
fi
mode=(-i)
web_mode=--write
case "${1:-}" in
    "") ;;
    --check) mode=(--dry-run -Werror) web_mode=--check ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

git ls-files -z -- '*.cpp' '*.h' ':!:fuzz/corpus/**' | xargs -0 -r "$clang_format" "${mode[@]}"
if [ -x web/node_modules/.bin/prettier ]; then
    (cd web && node_modules/.bin/prettier --log-level warn "$web_mode" .)
else
    echo "format.sh: web/ left as it is: run npm ci in web/ for prettier" >&2
fi
