#!/usr/bin/env bash
# Lighthouse's mobile scores for the built page (a measurement for the notes, not a test):
# lighthouse 12.2.3 (pinned in web/tests/lighthouse/package-lock.json, installed with npm ci)
# against Debian's Chromium, on the site served from 127.0.0.1. The report goes to
# build/web/lighthouse.json and .html; the scores are printed.
#
#   bash web/tests/lighthouse.sh        (after scripts/build_web.sh)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(cd .. && pwd)
site=$root/build/web/site
[[ -f $site/index.html ]] || { echo "lighthouse.sh: build the site first (scripts/build_web.sh)" >&2; exit 1; }

(cd tests/lighthouse && npm ci --no-audit --no-fund --loglevel=error)

log=$(mktemp)
profile=$(mktemp -d)
python3 "$root/scripts/serve_web.py" "$site" 0 >"$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -rf "$log" "$profile"' EXIT
for _ in $(seq 1 100); do
    grep -q '^Serving' "$log" && break
    sleep 0.1
done
address=$(sed -n 's/^Serving //p' "$log")
[[ -n $address ]] || { echo "lighthouse.sh: the server did not start" >&2; cat "$log" >&2; exit 1; }

flags="--headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
flags+=" --disable-component-update --disable-sync --user-data-dir=$profile"
CHROME_PATH=/usr/bin/chromium timeout 300 tests/lighthouse/node_modules/.bin/lighthouse "$address" \
    --quiet --chrome-flags="$flags" --form-factor=mobile \
    --only-categories=performance,accessibility,best-practices,seo \
    --output=json --output=html --output-path="$root/build/web/lighthouse"
node -e '
const report = require(process.argv[1]);
for (const [id, category] of Object.entries(report.categories))
    console.log(`${category.title.padEnd(16)} ${Math.round(category.score * 100)}`);
for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "cumulative-layout-shift", "speed-index"])
    console.log(`${report.audits[id].title.padEnd(26)} ${report.audits[id].displayValue}`);
const failed = Object.values(report.audits).filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual");
if (failed.length) console.log("Not full marks: " + failed.map((a) => a.id).join(", "));
' "$root/build/web/lighthouse.report.json"
echo "The report: $root/build/web/lighthouse.report.html"
