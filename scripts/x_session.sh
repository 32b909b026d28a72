# A private X session for running the real program without a display: Xvfb on a display
# number it picks itself, with the openbox window manager. Sourced by scripts/run.sh and
# the end-to-end test.
#
#   require_tools SKIPPING... -- NEEDED... a test's tools: exit 77 or 1 where one is missing
#   start_x_session WORKDIR WIDTHxHEIGHT   sets DISPLAY, XDG_RUNTIME_DIR, xvfb_pid, wm_pid;
#                                          on exit the process in $app_pid, openbox and
#                                          Xvfb are stopped and WORKDIR is removed
#   stop_x_session                         stops openbox and Xvfb
#   stop_pid PID                           SIGTERM, a bounded wait, then SIGKILL
#   wait_until SECONDS COMMAND...          polls every 0.1 s until COMMAND succeeds
#   outer_geometry WINDOW                  WIDTHxHEIGHT+X+Y of the window with its frame
#   window_painted WINDOW                  whether the window shows something drawn
#   use_private_home WORKDIR               HOME and the XDG folders inside WORKDIR, the C
#                                          locale with UTF-8, no Qt platform or scale set
#   show_session_logs WORKDIR              prints what Xvfb, openbox and the program
#                                          (WORKDIR/app.log) wrote, for a failure report
# For the program started in the background with its pid in $app_pid; the last two call the
# caller's fail MESSAGE:
#   ended                                  whether it has ended
#   expect_running WHEN                    it must still be running
#   expect_exit_status_0 SECONDS HOW       it must end within SECONDS, with status 0
#   key KEYS..., typed TEXT                what xdotool sends it, $key_delay_ms (default 30)
#                                          between keys
#   clipboard, clipboard_is TEXT           the clipboard's text, as UTF-8
#   copy_box_expect WHAT TEXT              Ctrl+A, Ctrl+C in its focused box: the clipboard
#                                          must get TEXT

xvfb_pid='' wm_pid='' app_pid='' x_session_work=''

# require_tools SKIPPING... -- NEEDED...: a test's tools. It exits 77 ("SKIP: ...") where one
# of the first list is missing, 1 ("FAIL: ...") where one of the second is; the session's
# own (openbox, xprop, xmessage) are always needed.
require_tools() {
    local tool skipping=true
    for tool in "$@" -- openbox xprop xmessage; do
        if [[ $tool == -- ]]; then
            skipping=false
        elif ! command -v "$tool" >/dev/null 2>&1; then
            if $skipping; then
                echo "SKIP: $tool is not installed"
                exit 77
            fi
            echo "FAIL: $tool is not installed"
            exit 1
        fi
    done
}

wait_until() {
    local tries=$(( $1 * 10 ))
    shift
    while (( tries-- > 0 )); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

ended() { ! kill -0 "$app_pid" 2>/dev/null; }

expect_running() {
    kill -0 "$app_pid" 2>/dev/null && return 0
    local status=0
    wait "$app_pid" || status=$?
    app_pid=''
    fail "the program ended with status $status before $1"
}

expect_exit_status_0() {
    wait_until "$1" ended || fail "the program did not end after $2"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=''
    [[ $status -eq 0 ]] || fail "exit status $status after $2"
    echo "ok: $2 ended the program with status 0"
}

key_delay_ms=30
key() { xdotool key --delay "$key_delay_ms" "$@"; }
typed() { xdotool type --delay "$key_delay_ms" -- "$1"; }
clipboard() { xclip -o -selection clipboard -target UTF8_STRING 2>/dev/null; }
clipboard_is() { [[ $(clipboard) == "$1" ]]; }

copy_box_expect() {
    printf 'cleared' | xclip -i -selection clipboard
    key ctrl+a ctrl+c
    wait_until 10 clipboard_is "$2" || {
        expect_running "reading $1"
        fail "$1 holds '$(clipboard)', expected '$2'"
    }
    echo "ok: $1 = $2"
}

# stop_pid PID: SIGTERM, up to 5 s for it to end, then SIGKILL; never fails (callers run
# under `set -e` and in EXIT traps, where the killed child's status must not end them).
stop_pid() {
    local pid=$1 tries=50
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    while (( tries-- > 0 )) && kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 0
}

# Logs go to WORKDIR/xvfb.log and WORKDIR/openbox.log. -noreset keeps Xvfb from resetting
# (and refusing the next client for a moment) whenever its last client leaves.
start_x_session() {
    local work=$1 size=$2
    x_session_work=$work
    trap _end_x_session EXIT
    trap "exit 1" INT TERM HUP
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    _has_display_number() { grep -q '[0-9]' "$work/display"; }
    if ! wait_until 20 _has_display_number; then
        echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"

    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    local deadline=$((SECONDS + 60))
    until _wm_maps_windows; do
        if ((SECONDS >= deadline)); then
            echo "openbox did not start: $(cat "$work/openbox.log")" >&2
            return 1
        fi
        sleep 0.1
    done
}

# Whether the window manager has finished starting: a probe window of its own is mapped.
# Openbox announces itself (_NET_SUPPORTING_WM_CHECK) before it loads its theme, and a
# window whose map request comes in that time is never mapped: it stays unmapped for good.
# The theme's fonts take seconds where fontconfig has no cache yet (the first start on a
# fresh machine), so the announcement alone is not enough.
_wm_maps_windows() {
    xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || return 1
    xmessage -name corvane-wm-probe -geometry +0+0 ' ' >/dev/null 2>&1 &
    local probe=$! shown=1
    _probe_shown() { [[ -n $(xdotool search --onlyvisible --classname '^corvane-wm-probe$' | head -n 1) ]]; }
    wait_until 2 _probe_shown && shown=0
    stop_pid "$probe"
    return "$shown"
}

stop_x_session() {
    stop_pid "$wm_pid"
    stop_pid "$xvfb_pid"
    wm_pid='' xvfb_pid=''
}

_end_x_session() {
    stop_pid "$app_pid"
    stop_x_session
    [[ -n $x_session_work ]] && rm -rf "$x_session_work"
    return 0
}

outer_geometry() {
    local window=$1 left right top bottom info x y width height
    IFS=', ' read -r left right top bottom <<<"$(xprop -id "$window" -notype _NET_FRAME_EXTENTS |
        grep -o '[0-9][0-9, ]*$')"
    info=$(xwininfo -id "$window")
    x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    width=$(awk '/Width:/ {print $NF}' <<<"$info")
    height=$(awk '/Height:/ {print $NF}' <<<"$info")
    echo "$(( width + left + right ))x$(( height + top + bottom ))+$(( x - left ))+$(( y - top ))"
}

# Whether the window shows something drawn: many colours (text's antialiasing, the boxes'
# white, the window's grey), not the empty black or one-colour area of a window that is
# mapped but not painted yet (the program is still scanning fonts, say).
window_painted() {
    local colours
    colours=$(import -window "$1" png:- 2>/dev/null | convert png:- -format '%k' info: 2>/dev/null)
    [[ -n $colours ]] && ((colours >= 16))
}

use_private_home() {
    mkdir -p "$1/home"
    export HOME="$1/home"
    export XDG_CONFIG_HOME="$1/home/.config" XDG_CACHE_HOME="$1/home/.cache"
    export LC_ALL=C.UTF-8
    unset QT_QPA_PLATFORM QT_SCALE_FACTOR
}

show_session_logs() {
    local log
    for log in xvfb openbox app; do
        if [[ -s $1/$log.log ]]; then
            echo "--- $log's output:"
            cat "$1/$log.log"
        fi
    done
}
