#!/usr/bin/env bash
# Runs a browser test: installs its npm client (puppeteer-core, as locked)
# when missing, then drives Chromium over the built pages.
# Usage: tests/web/run.sh [TEST.mjs] ARGS...   (by default browser_test.mjs:
#   SITE DATA CANVAS_CHECK GAME DEMOS HALL; phone_test.mjs: SITE CANVAS_CHECK)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
script=browser_test.mjs
case "${1:-}" in *.mjs) script=$1; shift ;; esac
exec node "$here/$script" "$@"
