#!/usr/bin/env bash
# Runs the soak (random keys and clicks through the whole program, the board checked at every
# wait) for SECONDS (600 unless given), built with AddressSanitizer and UBSan into build-asan/.
# A seed to replay a failed run: MORVANTA_SOAK_SEED=N bash scripts/soak.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORVANTA_WERROR=ON -DMORVANTA_SANITIZE=ON \
    -DMORVANTA_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target soak_tests
MORVANTA_SOAK_SECONDS=$seconds ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build-asan/soak_tests
