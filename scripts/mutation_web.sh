#!/usr/bin/env bash
# The page's modules under mutation: Stryker (pinned in web/package-lock.json, settings in
# web/stryker.config.mjs) changes the modules that hold the page's rules one mutant at a
# time, in a copy of web/ (web/.stryker-tmp, removed afterwards), and runs their node --test
# files on each (two at a time, under nice). Then scripts/mutation_web_report.mjs reads the
# report: per module the mutants, how many the tests caught, how many survived and the score;
# each survivor with its reason from scripts/mutation_web.txt. It fails when a survivor has
# no reason there, or a reason no survivor.
#
#   bash scripts/mutation_web.sh
#
# The chart's and the returns tables' tests load the site's calc.js and WebAssembly module
# (from build/web/site, named to them: Stryker runs them from a copy of web/), so the site is
# built first (scripts/build_web.sh). The report goes to build/mutation/web/ (mutation.html to browse,
# mutation.json, summary.txt).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/packages.sh
install_node_if_missing

bash scripts/build_web.sh
(cd web && npm ci --no-audit --no-fund --loglevel=error)
report=build/mutation/web
mkdir -p "$report"
start=$SECONDS
(cd web && CORVANE_WEB_SITE=$PWD/../build/web/site CORVANE_CALC_WASM=$PWD/../build/web/site/corvane_calc.wasm \
    nice npx stryker run) \
    | tee "$report/stryker.log" | grep -vE '^Mutation testing [0-9]+%'
status=0
node scripts/mutation_web_report.mjs "$report/mutation.json" | tee "$report/summary.txt" || status=$?
echo "$(((SECONDS - start) / 60)) min" | tee -a "$report/summary.txt"
exit "$status"
