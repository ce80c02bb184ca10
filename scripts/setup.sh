#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with --test, those the tests need), then
# configures and builds into build/. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config libncurses-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-pc)
tests=OFF
if [[ "${1:-}" == "--test" ]]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev tmux libvterm-dev clang-format git)
    # The window tests: a virtual X server, real X input, screenshots, and Xlib for the close
    # button's message; ImageMagick also makes the README's pictures (scripts/screenshots.sh).
    packages+=(xvfb xdotool imagemagick libx11-dev)
    tests=ON
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
# The game alone needs no test libraries; the tests and benchmarks are built only with --test.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANTA_TESTS=$tests \
    -DMORVANTA_BENCH=$tests ${MORVANTA_CMAKE_FLAGS:-} >/dev/null
cmake --build build -j "$jobs"
