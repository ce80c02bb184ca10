#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test: the unit and
# end-to-end tests, the tests of the scripts and a one-minute soak; a Release build of the game
# with warnings as errors; then the unit tests again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
export MORVANTA_CMAKE_FLAGS="-DMORVANTA_WERROR=ON"
bash scripts/setup.sh --test
jobs=$(nproc 2>/dev/null || echo 2)

echo "== format"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find console src tests bench -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror $files

# The browser version: built with emscripten, its tests (ctest label web) driven through
# puppeteer-core (pinned in package-lock.json) in Debian's chromium; no browser is downloaded.
echo "== browser build"
bash scripts/setup.sh --web-tests
bash scripts/web.sh --build
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error

echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== Release build with warnings as errors"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMORVANTA_WERROR=ON -DMORVANTA_TESTS=OFF \
    -DMORVANTA_BENCH=OFF >/dev/null
cmake --build build-release -j "$jobs"

# The soak is not run again here: a sanitized build plays a tenth of the moves a second or
# fewer, so scripts/soak.sh runs it under the sanitizers for as long as one likes.
echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORVANTA_WERROR=ON -DMORVANTA_SANITIZE=ON \
    -DMORVANTA_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target unit_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" -L unit)
