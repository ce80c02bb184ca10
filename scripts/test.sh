#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, checks the format of the C++ sources
# (clang-format) and the shell scripts (shellcheck), builds the browser version and runs every
# test: the unit and end-to-end tests, the tests of the scripts, of the browser version and of
# the Debian package, and a one-minute soak; a Release build of the game with warnings as errors;
# then the unit tests again under AddressSanitizer and UBSan. Its last line counts every test it
# ran, alone on the line: "N passed, N failed, N skipped"; it exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."

passed=0 failed=0 skipped=0 step=setup
# The closing line, also when a step stops the run: a step that failed without a failed test
# (the build, the format or the shell scripts' check) counts as one failure, and is named above
# the line.
finish() {
    local status=$?
    if ((status != 0 && failed == 0)); then
        echo "test.sh: the step '$step' failed (exit status $status)"
        failed=1
    fi
    echo "$passed passed, $failed failed, $skipped skipped"
    exit "$status"
}
trap finish EXIT

# ctest in a build directory, its results added to the counts (read from its JUnit report).
run_ctest() {
    local dir=$1 report status=0
    shift
    report=$(mktemp)
    (cd "$dir" && ctest --output-on-failure --output-junit "$report" "$@") || status=$?
    if [[ -s "$report" ]]; then
        local tests failures disabled skip
        tests=$(sed -n 's/^[[:space:]]*tests="\([0-9]*\)".*/\1/p' "$report" | head -n 1)
        failures=$(sed -n 's/^[[:space:]]*failures="\([0-9]*\)".*/\1/p' "$report" | head -n 1)
        disabled=$(sed -n 's/^[[:space:]]*disabled="\([0-9]*\)".*/\1/p' "$report" | head -n 1)
        skip=$(sed -n 's/^[[:space:]]*skipped="\([0-9]*\)".*/\1/p' "$report" | head -n 1)
        passed=$((passed + ${tests:-0} - ${failures:-0} - ${disabled:-0} - ${skip:-0}))
        failed=$((failed + ${failures:-0}))
        skipped=$((skipped + ${disabled:-0} + ${skip:-0}))
    fi
    rm -f "$report"
    return "$status"
}

export MORVANTA_CMAKE_FLAGS="-DMORVANTA_WERROR=ON"
bash scripts/setup.sh --test
jobs=$(nproc 2>/dev/null || echo 2)

step=format
echo "== format"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find console src tests bench -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${files[@]}"

# Every shell script of the tree (a .sh, or a file that starts as one: debian/tests/*, .ci/run),
# checked by shellcheck; a finding fails the step.
step=shellcheck
echo "== shellcheck"
scripts=()
while IFS= read -r -d '' file; do
    [[ -f "$file" ]] || continue
    first=
    IFS= read -r first <"$file" || true
    if [[ "$file" == *.sh || "$first" =~ ^#!.*[/\ ](ba)?sh( |$) ]]; then scripts+=("$file"); fi
done < <(git ls-files -z 2>/dev/null ||
    find . \( -path './build*' -o -name node_modules -o -name .git \) -prune -o -type f -print0)
shellcheck "${scripts[@]}"

# The browser version: built with emscripten, its tests (ctest label web) driven through
# puppeteer-core (pinned in tests/web/package-lock.json, installed into tests/web/node_modules)
# in Debian's chromium; no browser is downloaded.
step="browser build"
echo "== browser build"
bash scripts/setup.sh --web-tests
bash scripts/web.sh --build
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

step=tests
echo "== tests"
run_ctest build -j "$jobs"

step="Release build"
echo "== Release build with warnings as errors"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMORVANTA_WERROR=ON -DMORVANTA_TESTS=OFF \
    -DMORVANTA_BENCH=OFF >/dev/null
cmake --build build-release -j "$jobs"

# The soak is not run again here: a sanitized build plays a tenth of the moves a second or
# fewer, so scripts/soak.sh runs it under the sanitizers for as long as one likes.
step="sanitizer build"
echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORVANTA_WERROR=ON -DMORVANTA_SANITIZE=ON \
    -DMORVANTA_TESTS=ON -DMORVANTA_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target unit_tests
step="sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan -j "$jobs" -L unit
