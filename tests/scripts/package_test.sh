#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package.sh builds it out of the tree (the source
# package too); lintian, pedantic and with the informational tags, reports nothing on either
# that debian/ does not explain; dpkg
# installs it into this machine, where the program in /usr/games answers --version and --help,
# man finds its page, the desktop entry and the metainfo validate, and every file the manual and
# the copyright name is there; the package's own tests (debian/tests) pass under autopkgtest as
# Debian's CI runs them, here on this machine (the null runner); after a purge nothing the
# package put on the disk is left.
# Skipped (77) when not root, without dpkg, or when morvanta is installed on the machine already.
# Usage: package_test.sh SOURCE_DIR
set -uo pipefail
src=$1
skip() { echo "skipped: $*"; exit 77; }
((EUID == 0)) || skip "not root: the package is installed into the machine"
command -v dpkg >/dev/null 2>&1 || skip "no dpkg here"
if dpkg-query -W -f='${Status}' morvanta 2>/dev/null | grep -q 'ok installed'; then
    skip "morvanta is installed on this machine already: it is left alone"
fi

out=$(mktemp -d)
installed=no
# shellcheck disable=SC2317  # run by the trap below, which shellcheck does not follow
cleanup() {
    [[ $installed == yes ]] && dpkg_retry --purge morvanta >/dev/null 2>&1
    rm -rf "$out"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# dpkg, waiting while another dpkg or apt holds the lock.
dpkg_retry() {
    local tries=0 log
    while :; do
        log=$(dpkg "$@" 2>&1) && { echo "$log"; return 0; }
        if grep -q 'lock' <<<"$log" && ((tries++ < 60)); then sleep 5; continue; fi
        echo "$log"
        return 1
    done
}

if ! bash "$src/scripts/package.sh" --source "$out" >"$out/stdout" 2>"$out/build.log"; then
    tail -n 60 "$out/build.log"
    echo "FAIL: scripts/package.sh"
    exit 1
fi
[[ "$(tail -n 1 "$out/stdout")" == "$out" ]] || fail "package.sh printed '$(cat "$out/stdout")', not $out"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$out/morvanta_${version}_$arch.deb
[[ -f "$deb" ]] || { fail "no $deb among: $(ls "$out")"; exit 1; }
[[ -f "$out/morvanta-dbgsym_${version}_$arch.deb" ]] || fail "no -dbgsym package"
[[ -f "$out/morvanta_$version.dsc" ]] || fail "no source package morvanta_$version.dsc"
# The unit tests ran in the build, and nothing else did.
grep -q '100% tests passed' "$out/build.log" || fail "the build ran no tests, or some failed"
grep -q 'test .*ARGS+=-L unit' "$out/build.log" || fail "the build's tests are not the unit tests alone"

if command -v lintian >/dev/null 2>&1; then
    tags=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
        "$out"/*.changes 2>/dev/null)
    status=$?
    [[ $status == 0 && -z "$tags" ]] || fail "lintian (status $status): $tags"
else
    fail "no lintian (scripts/setup.sh --test installs it)"
fi
depends=$(dpkg-deb -f "$deb" Depends)
grep -qE '(^|, )fonts-pc(,|$| )' <<<"$depends" || fail "Depends lacks fonts-pc: $depends"

# The package's paths, and which of them were on the disk before it came.
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$')
new=()
for p in "${paths[@]}"; do [[ -e "$p" || -L "$p" ]] || new+=("$p"); done

# Every path of the package, also where the machine's dpkg configuration leaves out manuals or
# documents (as small container images do).
dpkg_retry --path-include='*' -i "$deb" >"$out/install.log" || { cat "$out/install.log"; fail "dpkg -i"; exit 1; }
installed=yes
got=$(/usr/games/morvanta --version) || fail "morvanta --version exits $?"
[[ "$got" == "morvanta $version" ]] || fail "morvanta --version says '$got', the package is $version"
help=$(/usr/games/morvanta --help) || fail "morvanta --help exits $?"
grep -q -- '--window' <<<"$help" || fail "morvanta --help: $help"
page=$(man -w 6 morvanta 2>&1) || fail "man -w 6 morvanta: $page"
[[ "$page" == /usr/share/man/man6/morvanta.6.gz ]] || fail "man -w 6 morvanta finds '$page'"
if command -v appstreamcli >/dev/null 2>&1; then
    valid=$(appstreamcli validate --no-net /usr/share/metainfo/*morvanta*.metainfo.xml 2>&1) ||
        fail "appstreamcli validate: $valid"
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    valid=$(desktop-file-validate /usr/share/applications/*morvanta*.desktop 2>&1)
    [[ $? == 0 && -z "$valid" ]] || fail "desktop-file-validate: $valid"
else
    fail "no desktop-file-validate (scripts/setup.sh --package installs desktop-file-utils)"
fi
# What the manual and the copyright send the reader to is in the package: the paths they name,
# and any of the sources' notes (NAME.md) as /usr/share/doc/morvanta/NAME.md.
texts=$(zcat /usr/share/man/man6/morvanta.6.gz; cat /usr/share/doc/morvanta/copyright)
while read -r path; do
    [[ -e "$path" ]] || fail "the manual or the copyright names $path, which is not installed"
done < <(grep -oE '/usr/[A-Za-z0-9/._-]*[A-Za-z0-9]' <<<"$texts" | sort -u)
while read -r note; do
    [[ -e "/usr/share/doc/morvanta/$note" ]] || fail "the manual or the copyright names $note, which is not installed"
done < <(grep -oE '[A-Za-z_]+\.md' <<<"$texts" | sort -u)

# The package's own tests, on the source package and the binary built here.
if command -v autopkgtest >/dev/null 2>&1; then
    # -B: the binary built here, not one built again from the source package.
    autopkgtest -B --output-dir "$out/autopkgtest" "$out/morvanta_$version.dsc" "$deb" -- null \
        >"$out/autopkgtest.log" 2>&1
    status=$?
    summary=$(cat "$out/autopkgtest/summary" 2>/dev/null)
    for test in whole-game window; do
        grep -qE "^$test +PASS" <<<"$summary" || fail "autopkgtest $test did not pass"
    done
    if [[ $status != 0 ]]; then
        tail -n 40 "$out/autopkgtest.log"
        fail "autopkgtest exits $status: $summary"
    fi
else
    fail "no autopkgtest (scripts/setup.sh --package installs it)"
fi

dpkg_retry --purge morvanta >"$out/purge.log" || { cat "$out/purge.log"; fail "dpkg --purge"; }
installed=no
dpkg-query -W -f='${Status}' morvanta 2>/dev/null | grep -q 'installed' &&
    fail "morvanta is still known to dpkg after the purge"
for p in "${new[@]}"; do
    [[ -e "$p" || -L "$p" ]] && fail "left on the disk after the purge: $p"
done

((failures)) && exit 1
echo "ok: $deb (${#paths[@]} paths, ${#new[@]} of them new, all gone after the purge)"
exit 0
