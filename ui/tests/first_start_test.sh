#!/usr/bin/env bash
# The first start on a fresh machine: fontconfig has no cache yet, so the window manager and
# the program each scan the fonts before they can draw text, which takes seconds there. The
# window must be mapped and painted all the same, through the same X session helpers that
# scripts/run.sh and the end-to-end tests use.
#
#   first_start_test.sh PATH-TO-corvane-calc
#
# The fonts: a configuration of this test's own whose cache folder is empty, with a folder of
# a few thousand links to one font file beside the machine's fonts, so that the scan takes
# seconds however warm the machine's disk cache is. Openbox gets one such configuration and
# the program another, each with an empty cache: both scan, as both do at a first start.
#
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or no xdotool on this machine).
set -uo pipefail

program=${1:?usage: first_start_test.sh PATH-TO-corvane-calc}

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x_session.sh"
require_tools Xvfb xdotool -- import convert fc-match

work=$(mktemp -d)

fail() {
    echo "FAIL: $*"
    if [[ -n ${DISPLAY:-} ]]; then
        import -window root "$PWD/first_start_failure.png" 2>/dev/null &&
            echo "the screen at the failure: $PWD/first_start_failure.png"
    fi
    show_session_logs "$work"
    exit 1
}

# fonts_without_cache NAME: a fontconfig configuration whose cache is the empty folder
# WORK/NAME-cache; its path is printed.
readonly font_links=1500
font_file=$(fc-match -f '%{file}' sans-serif)
[[ -f $font_file ]] || fail "no font file found (fc-match sans-serif: '$font_file')"
mkdir -p "$work/many-fonts"
for ((i = 0; i < font_links; ++i)); do
    ln -s "$font_file" "$work/many-fonts/font-$i.${font_file##*.}"
done
fonts_without_cache() {
    local config=$work/$1.conf
    mkdir -p "$work/$1-cache"
    cat >"$config" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$work/$1-cache</cachedir>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir>$work/many-fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF
    echo "$config"
}

use_private_home "$work"

# --- The X session, with the window manager's fonts not cached yet.
started=$SECONDS
FONTCONFIG_FILE=$(fonts_without_cache openbox) start_x_session "$work" 1024x768 2>&1 ||
    fail "no X session"
[[ -n $(ls -A "$work/openbox-cache") ]] ||
    fail "openbox made no font cache: the test's font configuration was not used"
echo "ok: the X session is ready after $((SECONDS - started)) s (openbox scanned the fonts)"

# --- The program, with its fonts not cached yet either.
main_window() { xdotool search --onlyvisible --classname '^corvane-calc$' | head -n 1; }
window_shown() { [[ -n $(main_window) ]]; }
started=$SECONDS
FONTCONFIG_FILE=$(fonts_without_cache program) QT_QPA_PLATFORM=xcb "$program" >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 60 window_shown || {
    expect_running "its window appeared"
    fail "the window was not mapped within 60 s"
}
window=$(main_window)
echo "ok: the window is mapped after $((SECONDS - started)) s"

wait_until 60 window_painted "$window" || fail "the window is mapped but shows nothing drawn"
[[ -n $(ls -A "$work/program-cache") ]] ||
    fail "the program made no font cache: the test's font configuration was not used"
echo "ok: the window is painted after $((SECONDS - started)) s"

# --- And it ends as usual: Escape closes it with the exit status 0.
xdotool key Escape
expect_exit_status_0 20 "Escape"
echo "PASS"
