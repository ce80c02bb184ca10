#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer with AddressSanitizer and UBSan) in build-fuzz/
# and runs each for the given time, one after the other.
#
#   scripts/fuzz.sh [SECONDS] [NAME ...]     SECONDS per target (default 300); NAME: data, input,
#                                            ... (fuzz/NAME_fuzz.cpp; default: every target)
#
# Each target starts from its seed corpus fuzz/corpus/NAME/ and its regressions, with the
# dictionary fuzz/NAME.dict when there is one; new inputs it finds go to build-fuzz/corpus/NAME/
# (not into the tree). An input that fails is written to fuzz/regressions/NAME/: once the fault
# is mended, commit it there and the tests replay it for good. FUZZ_MAX_LEN (default 10000) is
# the longest input tried; FUZZ_JOBS (default 4) the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift $(($# > 0 ? 1 : 0))
build="build-fuzz"
bash scripts/setup.sh --fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANTA_FUZZ=ON -DMORVANTA_TESTS=OFF -DMORVANTA_BENCH=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-4}"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for src in fuzz/*_fuzz.cpp; do
        names+=("$(basename "$src" _fuzz.cpp)")
    done
fi

status=0
for name in "${names[@]}"; do
    echo "== $name: ${seconds} s"
    work="$build/corpus/$name"
    mkdir -p "$work" "fuzz/regressions/$name"
    options=(-max_total_time="$seconds" -max_len="${FUZZ_MAX_LEN:-10000}" -print_final_stats=1
             -artifact_prefix="fuzz/regressions/$name/")
    [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
    set +e
    "$build/${name}_fuzz" "${options[@]}" "$work" "fuzz/corpus/$name" "fuzz/regressions/$name" \
        >"$build/$name.log" 2>&1
    result=$?
    set -e
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|SUMMARY)' \
        "$build/$name.log" || true
    if [ $result -ne 0 ]; then
        echo "$name: an input failed (status $result); see $build/$name.log and fuzz/regressions/$name/"
        status=1
    fi
done
exit $status
