#!/usr/bin/env bash
# Checks the README's commands as a newcomer meets them: in a pristine Debian 12 root made
# with debootstrap (minbase, nothing else installed), it runs `bash scripts/run.sh` on a copy
# of this checkout. That run must install what it needs, build, show the window, save the
# screenshot and end by itself; with --tests the README's test command runs there after it.
# Run as root (debootstrap, mount, chroot).
#
#   scripts/fresh_check.sh [--tests] [--keep] [WORKDIR]
#
#   --tests   also `bash scripts/test.sh` in the root, after the run command (long: it installs
#             the cross toolchains and builds Qt for Windows from source, about an hour)
#   --keep    leave the root in WORKDIR afterwards (its mounts are always undone)
#   WORKDIR   where the root is made (default: build/fresh); it is emptied first
#
# The root gets its own /dev (device nodes made with mknod, a new devpts instance, a tmpfs on
# /dev/shm), its own proc and a read-only sysfs, never a bind mount of this machine's /dev:
# removing a copy that still has such a bind mounted would remove the machine's device nodes.
# Every process rooted in the copy is ended before anything is unmounted, and nothing is
# removed while something is still mounted below the root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

with_tests=false keep=false work=build/fresh
while [[ $# -gt 0 ]]; do
    case $1 in
        --tests) with_tests=true ;;
        --keep) keep=true ;;
        -*) echo "usage: scripts/fresh_check.sh [--tests] [--keep] [WORKDIR]" >&2; exit 2 ;;
        *) work=$1 ;;
    esac
    shift
done
[[ $(id -u) -eq 0 ]] || { echo "fresh_check.sh needs root (debootstrap, mount, chroot)" >&2; exit 2; }

source scripts/packages.sh
install_missing_packages --no-install-recommends debootstrap

mkdir -p "$work"
work=$(cd "$work" && pwd)
root=$work/root
checkout=/root/corvane-calc   # where the copy of the checkout lives inside the root
run_limit=${CORVANE_FRESH_RUN_LIMIT:-1800}   # seconds for the run command, packages and build included
test_limit=5400               # seconds for the test command

# --- The mounts and the processes of the root, undone on every path.
processes_in_root() {
    local link pid
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [[ $(readlink "$link" 2>/dev/null) == "$root"* ]] && echo "$pid"
    done
    return 0
}

end_processes_in_root() {
    local pids signal
    for signal in TERM KILL; do
        pids=$(processes_in_root)
        [[ -z $pids ]] && return 0
        # shellcheck disable=SC2086
        kill -s "$signal" $pids 2>/dev/null || true
        for _ in $(seq 50); do
            [[ -z $(processes_in_root) ]] && return 0
            sleep 0.1
        done
    done
    [[ -z $(processes_in_root) ]]
}

mounts_below_root() { findmnt -rn -o TARGET | grep -E "^$root(/|$)" | sort -r; }

undo_mounts() {
    local target
    end_processes_in_root || echo "Some processes in $root did not end" >&2
    for target in $(mounts_below_root); do
        umount "$target" 2>/dev/null || umount -l "$target" || true
    done
}

remove_root() {
    if [[ -n $(mounts_below_root) ]]; then
        echo "Not removing $root: something is still mounted below it" >&2
        return 1
    fi
    rm -rf --one-file-system "$root"
}

cleanup() {
    undo_mounts
    $keep || remove_root || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- 1. A pristine root, from the mirror this machine's apt uses.
mirror() {
    local uri
    uri=$(grep -hoE '^(URIs:[[:space:]]*|deb[[:space:]]+)[^[:space:]]+' \
        /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        awk '{print $NF}' | grep -v -e security -e '^\[' | head -n 1 || true)
    echo "${uri:-http://deb.debian.org/debian}"
}
undo_mounts
remove_root
mkdir -p "$root"
started=$SECONDS
echo "== debootstrap (minbase, bookworm, $(mirror)) into $root =="
debootstrap --variant=minbase bookworm "$root" "$(mirror)" >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    exit 1
}
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
echo "debootstrap: $((SECONDS - started)) s"

# --- 2. Its own /dev, proc and a read-only sysfs.
mount -t tmpfs -o mode=755,nosuid devices "$root/dev"
make_node() { mknod -m "$1" "$root/dev/$2" c "$3" "$4"; }
make_node 666 null 1 3
make_node 666 zero 1 5
make_node 666 full 1 7
make_node 666 random 1 8
make_node 666 urandom 1 9
make_node 666 tty 5 0
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
ln -s /proc/self/fd "$root/dev/fd"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"

# --- 3. The checkout as it stands (tracked files and new ones, build folders left out).
mkdir -p "$root$checkout"
git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1"' _ {} |
    tar --null -T - -cf - | tar -xf - -C "$root$checkout"

in_root() {
    local limit=$1
    shift
    timeout --kill-after=10 "$limit" chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" </dev/null
}

# --- 4. The run command, as a newcomer types it: it must show the window and end by itself.
echo "== bash scripts/run.sh in the root =="
started=$SECONDS
status=0
in_root "$run_limit" bash -c "cd $checkout && bash scripts/run.sh" >"$work/run.log" 2>&1 || status=$?
run_seconds=$((SECONDS - started))
tail -n 5 "$work/run.log"
if [[ $status -ne 0 ]]; then
    echo "FAIL: the run command ended with status $status after $run_seconds s (log: $work/run.log)" >&2
    exit 1
fi
left=$(processes_in_root)
if [[ -n $left ]]; then
    echo "FAIL: the run command left processes running in the root: $(ps -o comm= -p "${left//$'\n'/,}" | tr '\n' ' ')" >&2
    exit 1
fi
if [[ ! -s $root$checkout/build/screenshot.png ]]; then
    echo "FAIL: the run command saved no screenshot" >&2
    exit 1
fi
mkdir -p build
cp "$root$checkout/build/screenshot.png" build/fresh-screenshot.png
echo "ok: the run command showed the window and ended by itself in $run_seconds s; its picture: $PWD/build/fresh-screenshot.png"

# --- 5. The test command, when asked for.
if $with_tests; then
    echo "== bash scripts/test.sh in the root =="
    started=$SECONDS
    status=0
    in_root "$test_limit" bash -c "cd $checkout && bash scripts/test.sh" >"$work/test.log" 2>&1 || status=$?
    tail -n 15 "$work/test.log"
    if [[ $status -ne 0 ]]; then
        echo "FAIL: the test command ended with status $status after $((SECONDS - started)) s (log: $work/test.log)" >&2
        exit 1
    fi
    echo "ok: the test command passed in the root in $((SECONDS - started)) s"
fi
