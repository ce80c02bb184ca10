#!/usr/bin/env bash
# scripts/play.sh's choice between the terminal and the window: a terminal smaller than 80 x 25
# that does not grow when asked plays in a window where a display is there; one that grows, a
# large enough one, one without a display and one that is no terminal play in the terminal;
# --terminal and --window are left as given. The rest is faked: setup.sh and the game are
# stand-ins that log their calls, stty answers `size` from a list, and script(1) gives the
# script a terminal of its own (whose output is kept, to read the requests written to it).
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

if ! command -v script >/dev/null 2>&1; then
    echo "SKIP: no script(1) here to give play.sh a terminal"
    exit 77
fi

# A tree with the real play.sh and stand-ins for setup.sh and the game, and a bin directory of
# the real tools play.sh needs and a stty that answers the sizes of $FAKE_SIZES in turn
# ("ROWS COLUMNS;..."; the last one stays).
make_tree() {
    local dir=$1
    mkdir -p "$dir/scripts" "$dir/build" "$dir/bin"
    cp "$repo/scripts/play.sh" "$dir/scripts/play.sh"
    # shellcheck disable=SC2016  # the stand-ins' own $* and $FAKE_LOG, expanded as they run
    printf '#!/bin/bash\necho "setup $*" >>"$FAKE_LOG"\n' >"$dir/scripts/setup.sh"
    # shellcheck disable=SC2016  # likewise
    printf '#!/bin/bash\necho "morvanta $*" >>"$FAKE_LOG"\n' >"$dir/build/morvanta"
    local tool
    for tool in bash dirname sleep cat; do ln -s "$(command -v "$tool")" "$dir/bin/$tool"; done
    cat >"$dir/bin/stty" <<'FAKE'
#!/bin/bash
[[ "${1:-}" == size ]] || exit 0
n=$(cat "$FAKE_STATE" 2>/dev/null || echo 0)
echo $((n + 1)) >"$FAKE_STATE"
IFS=';' read -ra sizes <<<"$FAKE_SIZES"
((n < ${#sizes[@]})) || n=$((${#sizes[@]} - 1))
echo "${sizes[$n]}"
FAKE
    chmod +x "$dir/scripts/"*.sh "$dir/build/morvanta" "$dir/bin/stty"
}

# name | on a terminal | sizes stty tells in turn | display variable | arguments |
# the game's command line | window-size requests written, in order (";"-separated, - none)
cases=(
    "80 x 24 that does not grow, a display|yes|24 80|DISPLAY=:0|-|morvanta --window|8;25;80"
    "80 x 24 that does not grow, a Wayland display|yes|24 80|WAYLAND_DISPLAY=wayland-0|-|morvanta --window|8;25;80"
    "79 x 30, a display|yes|30 79|DISPLAY=:0|-|morvanta --window|8;30;80"
    "80 x 24 that does not grow, options pass on|yes|24 80|DISPLAY=:0|--computer --level 2|morvanta --window --computer --level 2|8;25;80"
    "80 x 24 that grows when asked|yes|24 80;25 80;24 80|DISPLAY=:0|-|morvanta |8;25;80;8;24;80"
    "80 x 24 without a display|yes|24 80|-|-|morvanta |-"
    "80 x 25, a display|yes|25 80|DISPLAY=:0|-|morvanta |-"
    "120 x 40, a display|yes|40 120|DISPLAY=:0|-|morvanta |-"
    "size unknown, a display|yes|-|DISPLAY=:0|-|morvanta |-"
    "--terminal, 80 x 24, a display|yes|24 80|DISPLAY=:0|--terminal|morvanta --terminal|-"
    "--window given|yes|24 80|DISPLAY=:0|--window --computer|morvanta --window --computer|-"
    "--help, 80 x 24, a display|yes|24 80|DISPLAY=:0|--help|morvanta --help|-"
    "no terminal, 80 x 24, a display|no|24 80|DISPLAY=:0|-|morvanta |-"
)

for case in "${cases[@]}"; do
    IFS='|' read -r name tty sizes display arguments want_game want_requests <<<"$case"
    dir=$(mktemp -d "$work/case.XXXXXX")
    make_tree "$dir"
    [[ "$sizes" == - ]] && sizes=""
    vars=(PATH="$dir/bin" HOME="$dir" FAKE_LOG="$dir/log" FAKE_STATE="$dir/state"
        FAKE_SIZES="$sizes")
    [[ "$display" != - ]] && vars+=("$display")
    command=(env -i "${vars[@]}" "$BASH" "$dir/scripts/play.sh")
    [[ "$arguments" != - ]] && read -ra more <<<"$arguments" && command+=("${more[@]}")
    if [[ "$tty" == yes ]]; then
        printf -v line '%q ' "${command[@]}"
        SHELL=/bin/sh script -qec "$line" /dev/null </dev/null >"$dir/out" 2>&1
    else
        "${command[@]}" </dev/null >"$dir/out" 2>&1
    fi
    got=$?
    touch "$dir/log"
    problems=()
    [[ "$got" == 0 ]] || problems+=("exit status $got")
    grep -qx "setup " "$dir/log" || problems+=("setup.sh was not run")
    game=$(grep '^morvanta' "$dir/log")
    [[ "$game" == "$want_game" ]] || problems+=("the game was started as '$game', not '$want_game'")
    requests=$(grep -ao $'\033\\[8;[0-9]*;[0-9]*t' "$dir/out" | tr -d '\033[t' | paste -sd';')
    [[ "${requests:--}" == "$want_requests" ]] ||
        problems+=("window-size requests '${requests:--}', not '$want_requests'")
    if [[ "$want_game" == *--window* && "$arguments" != *--window* ]]; then
        grep -q "plays in a window of its own" "$dir/out" || problems+=("no note of the window")
    fi
    if grep -q 'command not found' "$dir/out"; then problems+=("a command that is not there"); fi
    if ((${#problems[@]})); then
        failures=$((failures + 1))
        echo "FAIL: $name: ${problems[*]}"
        echo "--- log:"; cat "$dir/log"; echo "--- output:"; cat -v "$dir/out"
    else
        echo "ok: $name"
    fi
done
exit $((failures > 0))
