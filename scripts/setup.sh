#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with --test, those the tests need), then
# configures and builds into build/ (with --fuzz, --web or --web-tests it only installs the
# fuzzers' or the browser build's tools, with --package only what scripts/package.sh needs to
# build the Debian package). Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# libx11-dev: the window device asks Xlib itself whether its window was destroyed.
packages=(g++ cmake make pkg-config libncurses-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-pc libx11-dev)
tests=OFF
build=yes
# --fuzz: only the fuzzers' compiler and runtime (scripts/fuzz.sh builds with them itself).
if [[ "${1:-}" == "--fuzz" ]]; then
    packages+=(clang libclang-rt-dev)
    build=no
fi
# --package: the Debian packaging tools and the libraries of the unit tests, which the package
# build runs (debian/control's Build-Depends); and what the package test runs on the result: the
# package's own tests (autopkgtest, on this machine) and the desktop entry's validator.
if [[ "${1:-}" == "--package" ]]; then
    packages+=(debhelper dpkg-dev fakeroot libgtest-dev libvterm-dev autopkgtest desktop-file-utils)
    build=no
fi
# --web: the browser build's compiler (scripts/web.sh builds with it itself); --web-tests: also
# the browsers the web tests drive. Node comes with emscripten where it is not there already.
if [[ "${1:-}" == "--web" || "${1:-}" == "--web-tests" ]]; then
    packages+=(emscripten)
    if [[ "${1:-}" == "--web-tests" ]]; then
        packages+=(chromium firefox-esr)
        # npm installs the tests' driver (npm ci in tests/web); node's own package may bring it
        # already.
        command -v npm >/dev/null 2>&1 || packages+=(npm)
    fi
    build=no
fi
if [[ "${1:-}" == "--test" ]]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev tmux libvterm-dev clang-format git)
    # The shell scripts' check beside the format check (scripts/test.sh).
    packages+=(shellcheck)
    # The package's tests: its build, lintian, the AppStream validator, man -w.
    packages+=(debhelper dpkg-dev fakeroot lintian appstream man-db)
    # The desktop entry's validator (the install test).
    packages+=(desktop-file-utils)
    # The window tests: a virtual X server, real X input and screenshots; ImageMagick also makes
    # the README's pictures (scripts/screenshots.sh).
    packages+=(xvfb xdotool imagemagick)
    # Window managers for the full-screen tests (one that gives full screen, one that does not),
    # and the X server's core fonts that twm and SDL's message box draw their text in.
    packages+=(matchbox-window-manager twm xfonts-base)
    tests=ON
fi

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
else
    echo "setup: no dpkg-query, so the packages are not checked; the build needs: ${packages[*]}" >&2
fi
if ((${#missing[@]})); then
    # Root installs itself; a user with sudo through sudo; anyone else is told what to run.
    as=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "setup: these Debian packages are missing: ${missing[*]}" >&2
            echo "setup: there is no sudo here; run as root, then run this script again:" >&2
            echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        as=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${as[@]}" apt-get update -qq
    "${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

[[ $build == yes ]] || exit 0
jobs=$(nproc 2>/dev/null || echo 2)
# MORVANTA_CMAKE_FLAGS: more flags for the configuration, split at blanks.
read -r -a cmake_flags <<<"${MORVANTA_CMAKE_FLAGS:-}"
# The game alone needs no test libraries; the tests and benchmarks are built only with --test.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANTA_TESTS=$tests \
    -DMORVANTA_BENCH=$tests "${cmake_flags[@]}" >/dev/null
cmake --build build -j "$jobs"
