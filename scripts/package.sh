#!/usr/bin/env bash
# Builds the Debian package (morvanta_VERSION_ARCH.deb and its -dbgsym) out of the tree: the
# sources (the tracked files and new ones, not the build directories) are copied into a fresh
# directory, dpkg-buildpackage builds the binary packages there, and the folder that holds them
# (OUTPUT_DIR, or a new one under /tmp) is printed, alone, on standard output; the build's own
# output goes to standard error. Installs what it needs first (scripts/setup.sh --package).
# DEB_BUILD_OPTIONS are dpkg-buildpackage's (nocheck, parallel=N); parallel is the number of
# processors unless given. With --source the source package (.dsc, .tar.xz) is built as well.
# Usage: package.sh [--source] [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=-b
if [[ "${1:-}" == "--source" ]]; then
    build=
    shift
fi
bash scripts/setup.sh --package >&2

version=$(dpkg-parsechangelog -S Version)
out=${1:-$(mktemp -d /tmp/morvanta-package.XXXXXX)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/morvanta-$version
mkdir "$src"

# What the tree holds, whether committed or not, as a packager would take it.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -xf - -C "$src"
else
    tar --exclude='./build*' --exclude='./obj-*' --exclude='./debian/.debhelper' \
        --exclude='./debian/morvanta' --exclude='./debian/tmp' --exclude=node_modules -cf - . |
        tar -xf - -C "$src"
fi

options=${DEB_BUILD_OPTIONS:-}
[[ " $options " == *" parallel="* ]] || options="$options parallel=$(nproc 2>/dev/null || echo 2)"
(
    cd "$src"
    dpkg-checkbuilddeps
    DEB_BUILD_OPTIONS="${options# }" dpkg-buildpackage -us -uc $build
) >&2
rm -rf "$src"
mv "$work"/* "$out"/
echo "$out"
