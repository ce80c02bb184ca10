#!/usr/bin/env bash
# Regenerates the README's pictures, docs/title.png, docs/board.png and docs/winner.png (and
# docs/web.png, the browser version's page, taken by its test): the
# game is run on the headless device with scripted keys, its screens are rendered by the window
# device's renderer (build/pictures) and ImageMagick scales them to the monitor's 4:3 aspect
# with whole pixels. Builds what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v convert >/dev/null; then
    echo "screenshots.sh: ImageMagick's convert is missing (Debian package imagemagick)" >&2
    exit 1
fi
if [[ -f build/CMakeCache.txt ]]; then
    cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target pictures >/dev/null
else
    bash scripts/setup.sh
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/pictures screens "$work"
mkdir -p docs
for name in title board winner; do
    # 720 x 400 shown at 4:3 is 720 x 540; -strip keeps the file the same from run to run.
    convert "$work/$name.bmp" -filter point -resize '720x540!' -strip \
        -define png:exclude-chunks=date,time "docs/$name.png"
    echo "docs/$name.png"
done

# The page of the browser version, as its test of a whole game shows it in headless Chromium
# (needs scripts/web.sh --build and npm ci in tests/web).
if [[ -f build-web/site/morvanta.wasm && -d tests/web/node_modules/puppeteer-core ]]; then
    cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target render_frame >/dev/null
    MORVANTA_WEB_SITE=$PWD/build-web/site MORVANTA_RENDER_FRAME=$PWD/build/render_frame \
        MORVANTA_WEB_PICTURE=$PWD/docs/web.png bash tests/web/run.sh tests/web/game_test.mjs >/dev/null
    echo "docs/web.png"
else
    echo "screenshots.sh: docs/web.png not made: scripts/web.sh --build and npm ci in tests/web first" >&2
fi
