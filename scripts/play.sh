#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in this terminal; in a window of its own
# instead when this terminal is smaller than the game's first screens (80 x 25), does not grow
# when asked to, and a display is there. --terminal plays in the terminal all the same; the
# other options go to the game as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# "ROWS COLUMNS" of the terminal on standard input; nothing when it cannot be told.
terminal_size() {
    stty size 2>/dev/null || true
}

# Asks the terminal for a window of ROWS x COLUMNS (the request the game itself makes; terminals
# that do not take it ignore it) and waits up to half a second for a size that passes TEST
# (an arithmetic test of $r and $c). True when one came.
resize_and_wait() {
    local rows=$1 columns=$2 test=$3 r c
    printf '\033[8;%d;%dt' "$rows" "$columns"
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.05
        read -r r c <<<"$(terminal_size)" || true
        [[ "${r:-}" =~ ^[0-9]+$ && "${c:-}" =~ ^[0-9]+$ ]] || continue
        if (("$test")); then return 0; fi
    done
    return 1
}

# Whether to open the game's window: no option chooses, standard input and output are this
# terminal, a display is there, and the terminal is smaller than 80 x 25 and stays so when asked
# to grow. A terminal that grows is asked back at once to the size it had, so that the game
# finds it as it is and gives it back as it was at its end.
wants_window() {
    local arg
    for arg in "$@"; do
        case $arg in --terminal | --window | -h | --help | --version) return 1 ;; esac
    done
    [[ -t 0 && -t 1 && -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] || return 1
    local rows columns
    read -r rows columns <<<"$(terminal_size)" || true
    [[ "${rows:-}" =~ ^[0-9]+$ && "${columns:-}" =~ ^[0-9]+$ ]] || return 1
    ((rows < 25 || columns < 80)) || return 1
    if resize_and_wait $((rows < 25 ? 25 : rows)) $((columns < 80 ? 80 : columns)) \
        'r >= 25 && c >= 80'; then
        resize_and_wait "$rows" "$columns" "r == $rows && c == $columns" || true
        return 1
    fi
    echo "play.sh: this terminal has $columns x $rows characters and the game's screens need" \
        "80 x 25, so it plays in a window of its own (--terminal plays here all the same)" >&2
    return 0
}

if wants_window "$@"; then
    exec build/morvanta --window "$@"
fi
exec build/morvanta "$@"
