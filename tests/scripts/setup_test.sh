#!/usr/bin/env bash
# scripts/setup.sh as root, as a user with sudo and as a user without it, with some packages
# missing or none: it installs through the right command, or says what to run and fails; it
# never calls a command that is not there. The system is faked: a PATH of stand-ins for id,
# dpkg-query, sudo, apt-get and cmake that log their calls and change nothing.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A fresh bin directory for one case: real tools the script needs, fakes for the rest.
make_bin() {
    local bin=$1 with_sudo=$2
    mkdir -p "$bin"
    local tool
    for tool in dirname grep nproc env cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
    cat >"$bin/id" <<'FAKE'
#!/bin/bash
[[ "${1:-}" == "-u" ]] && echo "$FAKE_UID"
FAKE
    cat >"$bin/dpkg-query" <<'FAKE'
#!/bin/bash
for p in $FAKE_INSTALLED; do [[ "$p" == "${!#}" ]] && { echo 'install ok installed'; exit 0; }; done
exit 1
FAKE
    for tool in apt-get cmake; do
        # shellcheck disable=SC2016  # the stand-ins' own $* and $FAKE_LOG, expanded as they run
        printf '#!/bin/bash\necho "%s $*" >>"$FAKE_LOG"\n' "$tool" >"$bin/$tool"
    done
    if [[ "$with_sudo" == yes ]]; then
        # shellcheck disable=SC2016  # likewise ($@ too)
        printf '#!/bin/bash\necho "sudo $*" >>"$FAKE_LOG"\nexec "$@"\n' >"$bin/sudo"
    fi
    chmod +x "$bin"/*
}

all="g++ cmake make pkg-config libncurses-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-pc libx11-dev"
tests="libgtest-dev libgmock-dev libbenchmark-dev tmux libvterm-dev clang-format git shellcheck debhelper dpkg-dev fakeroot lintian appstream man-db desktop-file-utils xvfb xdotool imagemagick matchbox-window-manager twm xfonts-base"

# name | uid | sudo on PATH | installed packages | argument | expected status |
# lines the log must hold (";"-separated) | text stderr must hold | text the log must not hold
cases=(
    "user without sudo, two missing|1000|no|g++ cmake make pkg-config|-|1|-|apt-get install --no-install-recommends libncurses-dev libsdl2-dev|apt-get"
    "user without sudo, test package missing|1000|no|$all ${tests/tmux /}|--test|1|-|apt-get install --no-install-recommends tmux|cmake"
    "user with sudo, two missing|1000|yes|g++ cmake make pkg-config|-|0|sudo apt-get update -qq;apt-get install -y -qq --no-install-recommends libncurses-dev libsdl2-dev;cmake --build build|-|-"
    "root, two missing|0|no|g++ cmake make pkg-config|-|0|apt-get update -qq;apt-get install -y -qq --no-install-recommends libncurses-dev libsdl2-dev;cmake --build build|-|sudo"
    "user without sudo, nothing missing|1000|no|$all|-|0|cmake --build build|-|apt-get"
    "root, nothing missing, tests|0|no|$all $tests|--test|0|-DMORVANTA_TESTS=ON|-|apt-get"
    "root, the shell scripts' check missing, tests|0|no|$all ${tests/shellcheck /}|--test|0|apt-get install -y -qq --no-install-recommends shellcheck;-DMORVANTA_TESTS=ON|-|-"
    "root, packaging tools missing|0|no|$all libgtest-dev libvterm-dev|--package|0|apt-get install -y -qq --no-install-recommends debhelper dpkg-dev fakeroot autopkgtest desktop-file-utils|-|cmake"
    "root, the browser build's compiler missing|0|no|$all|--web|0|apt-get install -y -qq --no-install-recommends emscripten|-|cmake"
    "root, the browser tests' tools missing|0|no|$all|--web-tests|0|apt-get install -y -qq --no-install-recommends emscripten chromium firefox-esr npm|-|cmake"
)

for case in "${cases[@]}"; do
    IFS='|' read -r name uid sudo installed arg status want_log want_err not_log <<<"$case"
    dir=$(mktemp -d "$work/case.XXXXXX")
    make_bin "$dir/bin" "$sudo"
    args=()
    [[ "$arg" != - ]] && args=("$arg")
    env -i PATH="$dir/bin" HOME="$dir" FAKE_UID="$uid" FAKE_INSTALLED="$installed" \
        FAKE_LOG="$dir/log" "$BASH" "$repo/scripts/setup.sh" "${args[@]}" \
        >"$dir/out" 2>"$dir/err"
    got=$?
    touch "$dir/log"
    problems=()
    [[ "$got" == "$status" ]] || problems+=("exit status $got, expected $status")
    if [[ "$want_log" != - ]]; then
        IFS=';' read -ra lines <<<"$want_log"
        for line in "${lines[@]}"; do
            grep -qF -- "$line" "$dir/log" || problems+=("no call with '$line'")
        done
    fi
    [[ "$want_err" == - ]] || grep -qF -- "$want_err" "$dir/err" || problems+=("stderr lacks '$want_err'")
    [[ "$not_log" == - ]] || ! grep -qF -- "$not_log" "$dir/log" || problems+=("a call with '$not_log'")
    if grep -q 'command not found' "$dir/err"; then problems+=("a command that is not there"); fi
    if ((${#problems[@]})); then
        failures=$((failures + 1))
        echo "FAIL: $name: ${problems[*]}"
        echo "--- log:"; cat "$dir/log"; echo "--- stderr:"; cat "$dir/err"
    else
        echo "ok: $name"
    fi
done
exit $((failures > 0))
