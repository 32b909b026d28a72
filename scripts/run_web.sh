#!/usr/bin/env bash
# Builds the web page (scripts/build_web.sh) and serves it on http://127.0.0.1:8080/. With a
# display the server runs until Ctrl+C. Without one, the page is opened in Debian's headless
# Chromium, a picture of it saved to build/web/screenshot.png, and the server stopped again.
#
#   scripts/run_web.sh        (also: scripts/run.sh --web)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/packages.sh
source scripts/x_session.sh  # stop_pid

headless=false
[[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]] && headless=true

bash scripts/build_web.sh
port=8080
address=http://127.0.0.1:$port/

# --- With a display: the server, until Ctrl+C.
if ! $headless; then
    echo "The page is served on $address (Ctrl+C stops the server)"
    exec python3 scripts/serve_web.py build/web/site "$port"
fi

# --- Without one: Chromium and playwright-core (pinned in web/package-lock.json) take the picture.
install_missing_packages "${WEB_TEST_PACKAGES[@]}"
install_node_if_missing
(cd web && npm ci --no-audit --no-fund --loglevel=error)

log=build/web/server.log
python3 scripts/serve_web.py build/web/site "$port" >"$log" 2>&1 &
server_pid=$!
trap 'stop_pid "$server_pid"' EXIT
for _ in $(seq 1 100); do
    grep -q '^Serving' "$log" && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^Serving' "$log"; then
    echo "The server did not start on port $port:" >&2
    cat "$log" >&2
    exit 1
fi
echo "The page is served on $address"
timeout 120 node web/tests/browser/screenshot.js "$address" build/web/screenshot.png
echo "There is no display here: the page ran in headless Chromium. Its picture: $PWD/build/web/screenshot.png"
