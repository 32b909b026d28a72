#!/bin/sh
# Makes corvane-calc.ico, the Windows program's icon, from the PNG sizes beside it (16, 32
# and 48 as bitmaps, 256 as PNG, as Windows keeps them). Run it after changing a PNG;
# needs icotool (Debian: icoutils).
set -eu
cd "$(dirname "$0")"
icotool -c -o corvane-calc.ico \
    corvane-calc-16.png corvane-calc-32.png corvane-calc-48.png --raw=corvane-calc-256.png
