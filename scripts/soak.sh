#!/usr/bin/env bash
# Runs the soak (random keys and clicks through the whole program, the board checked at every
# wait) for SECONDS (600 unless given): built with AddressSanitizer and UBSan into build-asan/,
# or, with "plain" after the seconds, as scripts/setup.sh builds it into build/ (no sanitizer,
# ten times the moves a second or more).
# A seed to replay a failed run: MORVANTA_SOAK_SEED=N bash scripts/soak.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=$(nproc 2>/dev/null || echo 2)
if [[ "${2:-}" == plain ]]; then
    dir=build
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANTA_TESTS=ON >/dev/null
else
    dir=build-asan
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORVANTA_WERROR=ON -DMORVANTA_SANITIZE=ON \
        -DMORVANTA_BENCH=OFF >/dev/null
fi
cmake --build "$dir" -j "$jobs" --target soak_tests
MORVANTA_SOAK_SECONDS=$seconds ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:abort_on_error=1 \
    "$dir/soak_tests"
