#!/usr/bin/env bash
# Builds the browser version (web/) with Debian's emscripten in build-web/build and puts the site
# together in build-web/site: a static site (only what a browser fetches) that any plain web
# server can serve. Then serves that folder on 127.0.0.1 at a port it prints.
#   bash scripts/web.sh           install what is missing, build, serve (Ctrl-C stops)
#   bash scripts/web.sh --build   install what is missing and build only (the tests, CI)
# PORT=N picks the port (else the system picks a free one); JOBS=N the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --web
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# MORVANTA_CMAKE_FLAGS: more flags for both configurations, split at blanks.
read -r -a cmake_flags <<<"${MORVANTA_CMAKE_FLAGS:-}"
host="build-web/host"
build="build-web/build"
site="build-web/site"

# The glyphs are rasterised from fonts-pc on this machine, and the icons drawn, by tools of the
# desktop build.
echo "== the glyph baker and the pictures (desktop build in $host)"
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DMORVANTA_TESTS=OFF -DMORVANTA_BENCH=OFF \
    "${cmake_flags[@]}" >/dev/null
cmake --build "$host" -j "$jobs" --target bake_glyphs pictures

echo "== the browser build (emscripten, in $build; the site in $site)"
# The site folder was once the build tree itself: that one goes whole.
[[ -f "$site/CMakeCache.txt" ]] && rm -rf "$site"
# Debian's emscripten runs its JavaScript tools with the system's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S web -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DMORVANTA_BAKE_GLYPHS="$PWD/$host/bake_glyphs" -DMORVANTA_PICTURES="$PWD/$host/pictures" \
    -DMORVANTA_SITE_DIR="$PWD/$site" "${cmake_flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

[[ "${1:-}" == "--build" ]] && exit 0
echo "== serving $site (Ctrl-C stops); open the address below in a browser"
exec node web/serve.mjs "$site" "${PORT:-0}"
