#!/usr/bin/env bash
# The web page's tests: the site built (scripts/build_web.sh), the JavaScript modules' own
# tests (node --test: the typed-character filter, the share link's fragment, the chart drawn
# against every month, the service worker's answers, the worker's calls, the boxes' typing
# and rewrites, the update's handshake, the rows of what the policy returns and the calls into
# their worker), then the page end to end in Debian's headless
# Chromium (playwright-core), then the shipped scripts against the oldest browsers the page
# supports (ESLint) and the page in the four engines here: Chromium, Firefox ESR, WebKitGTK
# and WPE WebKit 2.38, the oldest WebKit (puppeteer-core, selenium-webdriver). The tools are
# pinned in web/package-lock.json and installed with npm ci. The screenshots go to build/web/.
#
#   scripts/test_web.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/packages.sh
install_missing_packages "${WEB_TEST_PACKAGES[@]}"
install_node_if_missing

bash scripts/build_web.sh
(cd web && npm ci --no-audit --no-fund --loglevel=error)
cd web
# One style for the page's scripts, styles and tests (web/.prettierrc.json).
npx prettier --check . >/dev/null || { npx prettier --check .; exit 1; }
node --test tests/input_rules.test.js tests/share_link.test.js tests/chart.test.js tests/sw.test.js \
    tests/worker_client.test.js tests/box_rewrites.test.js tests/box_typing.test.js tests/update.test.js \
    tests/returns_rows.test.js tests/tables_client.test.js
node --test tests/browser/page.test.js
node --test tests/browser_floor.test.js tests/browser/engines.test.js
