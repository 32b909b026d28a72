#!/usr/bin/env bash
# End-to-end test of the Windows program under wine on a real X server (Xvfb) with a window
# manager (openbox): driven from outside with xdotool as a person would, the boxes read
# back through the clipboard (wine shares it with X) with xclip.
#
#   wine_e2e_test.sh --x11|--virtual-desktop WINE64 PREFIX PATH-TO-corvane-calc.exe
#
# --x11: the program's windows are X windows that openbox frames.
# --virtual-desktop: the program runs in wine's virtual desktop, where wine draws Windows'
#   own frames; the frame (407 x 314, centred, not resizable by its edges) and its maximize
#   box are checked there.
# PREFIX is the wine prefix, made on first use. Pictures of the window and of the notice
# are left in the current folder: wine_MODE_window.png, wine_MODE_notice.png (and, in the
# virtual desktop, wine_MODE_maximized.png).
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or wine on this machine).
set -uo pipefail

mode=${1:?usage: wine_e2e_test.sh --x11|--virtual-desktop WINE64 PREFIX PROGRAM.exe}
mode=${mode#--}
wine=${2:?} prefix=${3:?} program=${4:?}
case $mode in x11 | virtual-desktop) ;; *) echo "unknown mode $mode"; exit 1 ;; esac

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/x_session.sh"
require_tools Xvfb xdotool "$wine" -- xclip xwininfo import convert
source "$here/../../scripts/wine_session.sh"

readonly desktop_width=1024 desktop_height=768
work=$(mktemp -d)
shots=$PWD

fail() {
    echo "FAIL: $*"
    if [[ -n ${DISPLAY:-} ]]; then
        import -window root "$shots/wine_${mode}_failure.png" 2>/dev/null &&
            echo "the screen at the failure: $shots/wine_${mode}_failure.png"
    fi
    show_session_logs "$work"
    exit 1
}

# --- The X server and the window manager, in a home of their own; wine's prefix.
use_private_home "$work"
if [[ $mode == x11 ]]; then
    use_wine_prefix "$wine" "$prefix" || fail "no wine prefix"
    start_x_session "$work" "${desktop_width}x${desktop_height}" 2>&1 || fail "no X session"
else
    use_wine_prefix "$wine" "$prefix" "${desktop_width}x${desktop_height}" || fail "no wine prefix"
    # Room for openbox's frame around the virtual desktop.
    start_x_session "$work" 1280x1024 2>&1 || fail "no X session"
fi
trap 'stop_wine; _end_x_session' EXIT

# --- The program.
# The program's visible windows are the main window, titled with a space or nothing, and
# the notice.
main_window() {
    local id
    for id in $(xdotool search --onlyvisible --classname '^corvane-calc\.exe$'); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ ^\ ?$ ]] && { echo "$id"; return; }
    done
}
window_shown() { [[ -n $(main_window) ]]; }
wine_desktop() { xdotool search --onlyvisible --name ' - Wine desktop$' | head -n 1; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# start_program: starts it and waits until its window is shown and takes the keyboard.
start_program() {
    local started
    started=$(date +%s%N)
    "$wine64" "$program" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_until 60 window_shown || fail "the window did not appear"
    echo "ok: the window is on the screen $(( ($(date +%s%N) - started) / 1000000 )) ms after the start"
    window=$(main_window)
    if [[ $mode == x11 ]]; then
        wait_until 20 active_is "$window" || fail "the window is not active at start"
    else
        # X gives the keyboard to the desktop; inside it wine gives it to the program.
        desktop=$(wine_desktop)
        [[ -n $desktop ]] || fail "no wine desktop"
        xdotool windowactivate --sync "$desktop" 2>/dev/null
        wait_until 20 active_is "$desktop" || fail "the wine desktop is not active"
    fi
}
# geometry_of WINDOW: WIDTHxHEIGHT+X+Y. In the virtual desktop a program's window is an X
# window inside the desktop's, of the size of its Windows frame, placed relative to it.
geometry_of() {
    local info
    info=$(xwininfo -id "$1")
    echo "$(awk '/Width:/ {print $NF}' <<<"$info")x$(awk '/Height:/ {print $NF}' <<<"$info")+$(
        awk '/Relative upper-left X/ {print $NF}' <<<"$info")+$(
        awk '/Relative upper-left Y/ {print $NF}' <<<"$info")"
}
# screen_xy WINDOW X Y: the screen position of X,Y in WINDOW.
screen_xy() {
    local info
    info=$(xwininfo -id "$1")
    echo "$(( $(awk '/Absolute upper-left X/ {print $NF}' <<<"$info") + $2 ))" \
         "$(( $(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info") + $3 ))"
}
shot() { import -window root "$shots/wine_${mode}_$1.png" && echo "picture: $shots/wine_${mode}_$1.png"; }

start_program
shot window

# --- The empty title: wine gives X the Windows window's text (Qt would write the program's
#     name there).
if [[ $mode == x11 ]]; then
    for property in WM_NAME _NET_WM_NAME; do
        title=$(xprop -id "$window" "$property")
        [[ $title =~ ^$property\([A-Z0-9_]+\)\ =\ ?$ ]] || fail "the title is $title"
    done
    echo "ok: the empty title"
fi

# --- The frame: in the virtual desktop the X window is the Windows frame.
readonly expected_outer="407x314+$(( (desktop_width - 407) / 2 ))+$(( (desktop_height - 314) / 2 ))"
if [[ $mode == virtual-desktop ]]; then
    outer_is_expected() { [[ $(geometry_of "$window") == "$expected_outer" ]]; }
    wait_until 20 outer_is_expected ||
        fail "outer frame $(geometry_of "$window"), expected $expected_outer"
    echo "ok: outer frame $expected_outer in the ${desktop_width}x${desktop_height} desktop"
else
    echo "the window's X client area: $(geometry_of "$window") (openbox frames it)"
fi

# --- Keys (x_session.sh sends them) 40 ms apart: wine takes them more slowly.
key_delay_ms=40

# 1. At start the focus is on 按钮1: Space computes the texts of the defaults. Tab goes
#    through the boxes in order; from 编辑框7 it wraps around to 按钮1, Shift+Tab back.
key space
key Tab
copy_box_expect 编辑框1 "1000"
key Tab Tab Tab Tab
copy_box_expect 编辑框5 "62年11月"
key Tab
copy_box_expect 编辑框6 "18822.2"
key Tab
copy_box_expect 编辑框7 "2.99671"
key Tab Tab shift+Tab shift+Tab   # to 按钮1 and back
copy_box_expect "编辑框7 (Tab, Tab, Shift+Tab, Shift+Tab)" "2.99671"

# 2. Typing: letters, spaces, commas and the exponent letter are dropped as they are
#    typed; Enter's line break and what follows it go when the box is left; a long number
#    is rewritten in the writing of its kind.
key Tab Tab   # on to 编辑框1
key ctrl+a
typed "1a0 0,0"
copy_box_expect "编辑框1 typed '1a0 0,0'" "1000"
key Tab ctrl+a
typed "10"
key Return
typed "5"
key Tab shift+Tab
copy_box_expect "编辑框2 typed '10', Enter, '5', left" "10"
key Tab ctrl+a
typed "1234567"
key Tab shift+Tab
copy_box_expect "编辑框3 typed '1234567', left" "1.23457e+006"
key ctrl+a
typed "5e0"
key Tab shift+Tab
copy_box_expect "编辑框3 typed '5e0', left" "50"

# 3. Payout 0: the hundred-year notice. It has no owner, and while it is open the main
#    window takes no clicks; OK (Enter, its default button) closes it and the results come.
key ctrl+a
typed "0"
key Tab Tab Tab Tab Tab   # on to 按钮1
key space
notice_window() { xdotool search --onlyvisible --name '^信息：$' | head -n 1; }
notice_count() { xdotool search --onlyvisible --name '^信息：$' | wc -l; }
notice_shown() { [[ -n $(notice_window) ]]; }
wait_until 20 notice_shown || fail "no notice"
notice=$(notice_window)
echo "ok: notice '信息：' shown"
if [[ $mode == x11 ]]; then
    wait_until 20 active_is "$notice" || fail "the notice is not active"
    ! xprop -id "$notice" WM_TRANSIENT_FOR | grep -q 'window id' ||
        fail "the notice has an owner: $(xprop -id "$notice" WM_TRANSIENT_FOR)"
    echo "ok: the notice has no owner"
fi
sleep 0.5
shot notice
# A click on 按钮1 (client 196, 252) is refused while the notice is open.
if [[ $mode == x11 ]]; then
    read -r x y <<<"$(screen_xy "$window" 196 252)"
else
    # The client area starts below the title bar, inside the frame: 3 + 18 + ... pixels;
    # the button is 88 x 40, so its middle is hit whatever the exact frame.
    read -r x y <<<"$(screen_xy "$window" 200 280)"
fi
xdotool mousemove --sync "$x" "$y" click 1
sleep 1
[[ $(notice_count) -eq 1 ]] || fail "$(notice_count) notices after a click on the main window"
[[ $(notice_window) == "$notice" ]] || fail "the notice went away after a click on the main window"
expect_running "the notice is dismissed"
echo "ok: the main window takes no click while the notice is open"
[[ $mode == virtual-desktop ]] || xdotool windowactivate --sync "$notice" 2>/dev/null
key Return
notice_closed() { ! notice_shown; }
wait_until 20 notice_closed || fail "the notice did not close"
if [[ $mode == x11 ]]; then
    wait_until 20 active_is "$window" || fail "the window is not active after the notice"
fi
key Tab
copy_box_expect 编辑框1 "1000"
key Tab Tab Tab Tab
copy_box_expect 编辑框5 "100年"
key Tab
copy_box_expect 编辑框6 "0"
key Tab
copy_box_expect 编辑框7 "144994"

# 4. In the virtual desktop, Windows' own frame: maximize and restore, and edges that do
#    not resize.
if [[ $mode == virtual-desktop ]]; then
    title_xy() { screen_xy "$window" 200 10; }
    pixel() { import -window root -crop "1x1+$1+$2" +repage txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
    fills_desktop() {
        local geometry width height
        geometry=$(geometry_of "$window")
        IFS='x+' read -r width height _ <<<"$geometry"
        (( width >= desktop_width && height >= desktop_height ))
    }
    restored() { [[ $(geometry_of "$window") == "$expected_outer" ]]; }
    expect_maximized() {
        wait_until 10 fills_desktop || fail "$1 did not maximize the window: $(geometry_of "$window")"
        local x y bx by
        read -r x y <<<"$(screen_xy "$desktop" $(( desktop_width - 10 )) $(( desktop_height - 10 )))"
        read -r bx by <<<"$(screen_xy "$window" 200 222)"   # between 编辑框4 and 编辑框8
        [[ $(pixel "$x" "$y") == $(pixel "$bx" "$by") ]] ||
            fail "the extra space of the maximized window is not in the background colour"
        echo "ok: $1 maximizes ($(geometry_of "$window"))"
    }
    expect_restored() {
        wait_until 10 restored || fail "$1 did not restore the window: $(geometry_of "$window")"
        echo "ok: $1 restores $expected_outer"
    }
    read -r x y <<<"$(title_xy)"
    xdotool mousemove --sync "$x" "$y" click --repeat 2 --delay 100 1
    expect_maximized "a double click on the title"
    shot maximized
    read -r x y <<<"$(screen_xy "$desktop" 400 8)"
    xdotool mousemove --sync "$x" "$y" click --repeat 2 --delay 100 1
    expect_restored "a double click on the title"
    # The caption buttons, right to left: close, maximize (restore), minimize.
    click_maximize_box() {
        local width
        width=$(geometry_of "$window")
        width=${width%%x*}
        read -r x y <<<"$(screen_xy "$window" $(( width - 30 )) 12)"
        xdotool mousemove --sync "$x" "$y" click 1
    }
    click_maximize_box
    expect_maximized "the maximize box"
    click_maximize_box
    expect_restored "the restore box"
    # Dragging the right edge and the bottom right corner changes nothing.
    for corner in "406 150" "406 313"; do
        read -r x y <<<"$(screen_xy "$window" $corner)"
        xdotool mousemove --sync "$x" "$y" mousedown 1
        for step in 1 2 3 4; do
            xdotool mousemove --sync $(( x + 20 * step )) $(( y + 15 * step ))
        done
        xdotool mouseup 1
        sleep 0.5
        restored || fail "a drag at $corner of the frame gave $(geometry_of "$window")"
    done
    echo "ok: dragging the edges does not resize the window"
fi
expect_running "the end of the window tests"

# 5. Esc closes the window and ends the program with status 0.
[[ $mode == x11 ]] && xdotool windowactivate --sync "$window" 2>/dev/null
key Escape
expect_exit_status_0 30 Esc
echo "wine e2e ($mode): passed"
