#!/usr/bin/env bash
# Every program the build makes, as a table: -h and --help show its usage on standard output
# and end with status 0 at once, with nothing on standard error; an unknown option is refused
# with status 2, a line on standard error naming it and nothing on standard output. Each run has
# 30 s: a program that takes the option for none and starts its work (a benchmark's tables, a
# test program's tests) fails. The test programs' help is GoogleTest's own.
# Usage: help_test.sh PROGRAM...
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs PROGRAM ARGS... in the scratch directory: sets status, out and err.
run() {
    (cd "$work" && exec timeout 30 "$@" </dev/null >"$work/out" 2>"$work/err")
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

(($# > 0)) || { echo "FAIL: no programs given"; exit 1; }
for program in "$@"; do
    name=$(basename "$program")
    [[ -x "$program" ]] || { fail "$name: not built at $program"; continue; }
    for help in -h --help; do
        run "$program" "$help"
        if ((status == 124)); then
            fail "$name $help: still running after 30 s"
            continue
        fi
        ((status == 0)) || fail "$name $help: exit status $status"
        [[ -z "$err" ]] || fail "$name $help: said on standard error: $err"
        [[ "$out" == *"Usage: $name"* || "$out" == *"--gtest_list_tests"* ]] ||
            fail "$name $help: no usage on standard output: ${out:0:200}"
    done
    run "$program" --no-such-option
    ((status == 2)) || fail "$name --no-such-option: exit status $status, not 2"
    [[ -z "$out" ]] || fail "$name --no-such-option: wrote on standard output: ${out:0:200}"
    [[ "$err" == *"'--no-such-option'"* ]] || fail "$name --no-such-option: standard error: ${err:0:200}"
done
((failures)) && exit 1
echo "ok: $# programs answer -h and --help, and refuse an unknown option with status 2"
