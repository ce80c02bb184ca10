#!/usr/bin/env bash
# Runs one web test file (node's test runner); exit 77 (skipped), saying why, where the site,
# node, the driver or the browser is missing. --no-browser: the test drives no browser;
# --no-site: nor does it read the built site.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
skip() {
    echo "skipped: $*"
    exit 77
}
browser=yes site=yes
while [[ "${1:-}" == --no-* ]]; do
    [[ "$1" == --no-browser ]] && browser=no
    [[ "$1" == --no-site ]] && browser=no site=no
    shift
done
command -v node >/dev/null || skip "no node"
if [[ $browser == yes ]]; then
    if [[ "${MORVANTA_WEB_BROWSER:-}" == firefox ]]; then
        [[ -x "${MORVANTA_FIREFOX:-/usr/bin/firefox-esr}" ]] || skip "no firefox-esr (scripts/setup.sh --web-tests)"
    else
        [[ -x "${MORVANTA_CHROMIUM:-/usr/bin/chromium}" ]] || skip "no chromium (scripts/setup.sh --web-tests)"
    fi
    [[ -d "$repo/tests/web/node_modules/puppeteer-core" ]] || skip "no puppeteer-core (npm ci in tests/web)"
fi
if [[ $site == yes ]]; then
    [[ -f "${MORVANTA_WEB_SITE:-}/morvanta.wasm" ]] || skip "no browser build (scripts/web.sh --build)"
fi
exec node --test "$1"
