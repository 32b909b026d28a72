# Wine for the tests of the Windows program on a private X session (scripts/x_session.sh).
# Sourced by ui/tests/wine_e2e_test.sh and packaging/windows/installer_test.sh.
#
#   use_wine_prefix WINE64 PREFIX [WIDTHxHEIGHT]
#       exports WINEPREFIX and a quiet wine (no debug output, no Mono or Gecko prompts),
#       sets wine64 and wineserver; makes the prefix when it is missing (without a
#       display, so that no window of wine's own set-up appears). With a size, every
#       program of the prefix runs in wine's virtual desktop of that size, where wine
#       draws the Windows frames itself, instead of as windows of the X window manager.
#   stop_wine   ends every wine process of the prefix at once

wine64='' wineserver=''

use_wine_prefix() {
    wine64=$1
    wineserver=$(dirname "$wine64")/wineserver
    export WINEPREFIX=$2
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [[ ! -e $WINEPREFIX/.ready ]]; then
        rm -rf "$WINEPREFIX"
        mkdir -p "$(dirname "$WINEPREFIX")"
        env -u DISPLAY "$wine64" wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1 || {
            echo "making the wine prefix failed, see $WINEPREFIX.log" >&2
            return 1
        }
        "$wineserver" -w
        touch "$WINEPREFIX/.ready"
    fi
    local explorer='HKCU\Software\Wine\Explorer'
    if [[ -n ${3:-} ]]; then
        env -u DISPLAY "$wine64" reg add "$explorer" /v Desktop /d Default /f >/dev/null 2>&1 &&
        env -u DISPLAY "$wine64" reg add "$explorer\\Desktops" /v Default /d "$3" /f >/dev/null 2>&1
    else
        env -u DISPLAY "$wine64" reg delete "$explorer" /v Desktop /f >/dev/null 2>&1 || true
    fi
    # The registry is read by the programs started next: the server starts afresh.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
}

stop_wine() {
    [[ -n $wineserver ]] && "$wineserver" -k 2>/dev/null
    return 0
}
