#!/usr/bin/env bash
# Builds the Windows packages from a Windows build folder (installer, zip, source zip),
# checks the program file (no DLLs of its own, its icon and version in its resources), the
# zip's files, then installs the installer silently into a fresh wine prefix, checks the
# installed files, the Start-menu entry and the uninstaller, starts the installed program
# under Xvfb and openbox until its window is on the screen, closes it with Esc, and
# uninstalls silently.
#
#   packaging/windows/installer_test.sh BUILD-FOLDER
set -euo pipefail

build=$(cd "${1:?usage: installer_test.sh BUILD-FOLDER}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
readonly name=Corvane养老险计算器

# --- 1. The packages.
rm -f "$build"/corvane-calc-*-win64.exe "$build"/corvane-calc-*-win64.zip \
      "$build"/corvane-calc-*-source.zip
(cd "$build" && cpack && cpack --config CPackSourceConfig.cmake) >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
installer=$(ls "$build"/corvane-calc-*-win64.exe)
zip=$(ls "$build"/corvane-calc-*-win64.zip)
ls "$build"/corvane-calc-*-source.zip >/dev/null || fail "no source zip"
echo "installer: $installer ($(stat -c %s "$installer") bytes)"
echo "zip: $zip ($(stat -c %s "$zip") bytes)"

# --- 2. The program file: one file, only Windows' own DLLs, its icon and its version.
program=$build/ui/corvane-calc.exe
dlls=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print tolower($3)}' | sort)
while read -r dll; do
    case $dll in
        advapi32.dll | comdlg32.dll | d3d9.dll | dwmapi.dll | dxgi.dll | gdi32.dll | \
        imm32.dll | kernel32.dll | msvcrt.dll | netapi32.dll | ole32.dll | oleaut32.dll | \
        setupapi.dll | shcore.dll | shell32.dll | shlwapi.dll | user32.dll | userenv.dll | \
        uxtheme.dll | version.dll | winmm.dll | ws2_32.dll | wtsapi32.dll | authz.dll | \
        mpr.dll | d3d11.dll | d3d12.dll | dcomp.dll | dwrite.dll | ntdll.dll | api-ms-win-*) ;;
        *) fail "corvane-calc.exe needs $dll, which Windows does not have" ;;
    esac
done <<<"$dlls"
echo "ok: corvane-calc.exe needs only Windows' own DLLs: $(echo $dlls)"
[[ $(file -b "$program") == *"(GUI)"* ]] || fail "corvane-calc.exe is not a window program: $(file -b "$program")"
wrestool -x --type=14 -o "$work/icon.ico" "$program" && [[ -s $work/icon.ico ]] || fail "no icon resource"
sizes=$(icotool -l "$work/icon.ico" | grep -o 'width=[0-9]*' | tr '\n' ' ')
[[ $sizes == "width=16 width=32 width=48 width=256 " ]] || fail "icon sizes: $sizes"
# The version resource's strings are UTF-16, each name followed by its value.
version=$(wrestool -x --raw --type=16 "$program" | iconv -c -f UTF-16LE -t UTF-8 | tr -d '[:cntrl:]')
for field in "ProductName${name}" "FileDescription${name}" "OriginalFilenamecorvane-calc.exe" \
             "FileVersion$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"; do
    [[ $version == *"$field"* ]] || fail "the version resource lacks $field"
done
echo "ok: icon ($sizes) and version information in corvane-calc.exe"

# --- 3. The zip: the programs and the licence texts, no DLLs.
listing=$(cd "$work" && cmake -E tar tf "$zip")
top=$(basename "$zip" .zip)
for file in corvane-calc.exe corvane-calc-cli.exe licences/Qt-licence.txt licences/LGPL-3.txt \
            licences/GPL-3.txt licences/Qt-copyright.txt; do
    grep -qx "$top/$file" <<<"$listing" || fail "the zip lacks $file"
done
! grep -qi '\.dll$' <<<"$listing" || fail "the zip holds DLLs: $(grep -i '\.dll$' <<<"$listing")"
echo "ok: the zip holds $(grep -vc '/$' <<<"$listing") files, no DLLs"

# --- 4. Installed silently into a fresh wine prefix.
source "$here/../../scripts/x_session.sh"
source "$here/../../scripts/wine_session.sh"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
use_wine_prefix "$wine" "$work/wine" || fail "no wine prefix"
trap 'stop_wine; rm -rf "$work"' EXIT
installed="$WINEPREFIX/drive_c/Program Files/$name"
env -u DISPLAY "$wine64" "$installer" /S >"$work/install.log" 2>&1 || fail "the installer failed"
# The installer may return before its work is done.
installed_all() {
    [[ -f $installed/corvane-calc.exe && -f $installed/corvane-calc-cli.exe &&
       -f $installed/Uninstall.exe ]]
}
wait_until 60 installed_all || fail "not installed: $(ls -R "$WINEPREFIX/drive_c/Program Files")"
echo "installed corvane-calc.exe (stripped): $(stat -c %s "$installed/corvane-calc.exe") bytes"
menu_entry() { find "$WINEPREFIX/drive_c" -path "*Start Menu/Programs/*" -name "$name.lnk" | head -n 1; }
wait_until 30 menu_entry || fail "no Start-menu entry named $name"
echo "ok: installed into C:\\Program Files\\$name, Start-menu entry $(menu_entry | sed "s|$WINEPREFIX/||")"
env -u DISPLAY "$wine64" reg query \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\corvane-calc' >"$work/uninstall_key.txt" 2>&1 ||
    fail "no entry in Apps & features: $(cat "$work/uninstall_key.txt")"
answer=$(printf '1000\t10\t24.93\t2.8\r\n' | env -u DISPLAY "$wine64" "$installed/corvane-calc-cli.exe" | tr -d '\r')
[[ $answer == $'18822.2\t2.99671\t62年11月\t755*24.93+2.99671=18825.14710283\t0' ]] ||
    fail "the installed corvane-calc-cli answered: $answer"
echo "ok: the installed corvane-calc-cli computes"

# --- 5. The installed program starts, shows its window and ends on Esc with status 0.
# Wine's processes of the installation have no display: they go first.
stop_wine
"$wineserver" -w
mkdir -p "$work/home" "$work/x"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
start_x_session "$work/x" 1024x768 || fail "no X session"
trap 'stop_wine; _end_x_session; rm -rf "$work"' EXIT
main_window() { xdotool search --onlyvisible --classname '^corvane-calc.exe$' | head -n 1; }
window_active() { [[ -n $(main_window) && $(xdotool getactivewindow) == "$(main_window)" ]]; }
started=$(date +%s%N)
(cd "$installed" && exec "$wine64" "C:\\Program Files\\$name\\corvane-calc.exe") >"$work/app.log" 2>&1 &
app_pid=$!
wait_until 60 window_active || { cat "$work/app.log"; fail "the installed program shows no window"; }
echo "ok: the installed program's window is active $(( ($(date +%s%N) - started) / 1000000 )) ms after the start"
xdotool key Escape
expect_exit_status_0 20 Esc

# --- 6. Uninstalled silently: the files and the Start-menu entry go.
env -u DISPLAY "$wine64" "C:\\Program Files\\$name\\Uninstall.exe" /S >"$work/uninstall.log" 2>&1 ||
    fail "the uninstaller failed"
# It restarts itself from a temporary copy and returns before the files are gone.
uninstalled() { [[ ! -e $installed/corvane-calc.exe && ! -e $installed/Uninstall.exe && -z $(menu_entry) ]]; }
wait_until 60 uninstalled || fail "not uninstalled: $(ls -R "$installed" 2>&1; menu_entry)"
! env -u DISPLAY "$wine64" reg query \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\corvane-calc' >/dev/null 2>&1 ||
    fail "the entry in Apps & features stayed"
echo "PASS: Windows installer and zip built, installed silently under wine, started, uninstalled"
