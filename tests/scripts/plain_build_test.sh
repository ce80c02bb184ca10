#!/usr/bin/env bash
# A plain build as a packager or a player makes it, on a machine whose test libraries are hidden
# from CMake (GoogleTest): `cmake -S . -B DIR` configures without an error and leaves the tests
# out, the game builds, and asking for the tests there is an error that names what is missing.
# Usage: plain_build_test.sh CMAKE SOURCE_DIR
set -uo pipefail
cmake=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)

if "$cmake" -S "$src" -B "$work/plain" "${hidden[@]}" >"$work/plain.log" 2>&1; then
    grep -q 'The tests are not built' "$work/plain.log" || fail "configure does not say the tests are left out"
    "$cmake" --build "$work/plain" --target help >"$work/targets" 2>&1
    grep -qE '\.\.\. (unit_tests|e2e_tests|bench_engine)$' "$work/targets" &&
        fail "tests or benchmarks configured without their libraries: $(grep -E 'tests|bench' "$work/targets")"
    if "$cmake" --build "$work/plain" --target morvanta -j 4 >"$work/build.log" 2>&1; then
        version=$("$work/plain/morvanta" --version) || fail "the plain build's morvanta --version exits $?"
        [[ "$version" == "morvanta "* ]] || fail "the plain build's morvanta --version says '$version'"
    else
        tail -n 30 "$work/build.log"
        fail "the game does not build"
    fi
else
    cat "$work/plain.log"
    fail "a plain configure fails without GoogleTest"
fi

# Asked for, the tests are required.
if "$cmake" -S "$src" -B "$work/asked" "${hidden[@]}" -DMORVANTA_TESTS=ON >"$work/asked.log" 2>&1; then
    fail "-DMORVANTA_TESTS=ON configures without GoogleTest"
else
    grep -q 'GTest' "$work/asked.log" || fail "-DMORVANTA_TESTS=ON fails without naming GTest: $(tail -n 5 "$work/asked.log")"
fi

((failures)) && exit 1
echo "ok: a plain build without GoogleTest configures and builds the game"
exit 0
