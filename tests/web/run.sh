#!/usr/bin/env bash
# Runs the browser test: installs its npm client (puppeteer-core, as locked)
# when missing, then drives Chromium over the built pages.
# Usage: tests/web/run.sh SITE DATA CANVAS_CHECK GAME DEMOS HALL
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/browser_test.mjs" "$@"
