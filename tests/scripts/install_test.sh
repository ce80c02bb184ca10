#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the program in games/ answers --version, the manual
# page is in share/man/man6, is of that version, renders without a warning, has a NAME line for
# whatis, and documents every option --help lists; the desktop entry and the AppStream metainfo
# are in place under the program's AppStream id, the metainfo valid.
# Usage: install_test.sh CMAKE BUILD_DIR
set -uo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; echo "FAIL: cmake --install"; exit 1; }
rm -f "$prefix.log"
bindir=$(sed -n 's/^MORVANTA_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
program=$prefix/${bindir:-games}/morvanta
page=$prefix/share/man/man6/morvanta.6

if [[ -x "$program" ]]; then
    version=$("$program" --version) || fail "installed program: --version exits $?"
    [[ "$version" == "morvanta "* ]] || fail "installed program: --version says '$version'"
else
    fail "no program at $program"
fi
[[ -f "$page" ]] || { fail "no manual page at $page"; exit 1; }

# The manual is of this version.
if [[ -x "$program" ]]; then
    head -n 1 "$page" | grep -qF "\"$("$program" --version)\"" ||
        fail "the manual's title line does not name $("$program" --version): $(head -n 1 "$page")"
fi
# Every option the help names is described in the manual.
if [[ -x "$program" ]]; then
    described=$(sed 's/\\-/-/g' "$page")
    for option in $("$program" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
        grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$described" ||
            fail "the manual does not describe $option"
    done
fi
# The sections a player looks for.
for section in NAME SYNOPSIS DESCRIPTION KEYS MOUSE OPTIONS FILES "EXIT STATUS"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "the manual has no $section section"
done

skipped=()
id=io.github.morvanta.morvanta
[[ -f "$prefix/share/applications/$id.desktop" ]] || fail "no desktop entry $id.desktop"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [[ ! -f "$metainfo" ]]; then
    fail "no metainfo $id.metainfo.xml"
elif command -v appstreamcli >/dev/null 2>&1; then
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
fi
if command -v groff >/dev/null 2>&1; then
    warnings=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z "$warnings" ]] || fail "groff warns: $warnings"
    text=$(groff -t -man -Tutf8 -P-cbou "$page" 2>/dev/null)
    grep -q 'EXIT STATUS' <<<"$text" || fail "groff renders no EXIT STATUS"
else
    skipped+=("groff is not installed: the page's rendering is not checked")
fi
if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "man -l warns: $warnings"
else
    skipped+=("man is not installed: man -l is not tried")
fi
if command -v lexgrog >/dev/null 2>&1; then
    lexgrog "$page" | grep -q '"morvanta - ' || fail "lexgrog finds no NAME line: $(lexgrog "$page")"
fi

((failures)) && exit 1
for reason in "${skipped[@]}"; do echo "skipped: $reason"; done
# Nothing could render the page: tell ctest the check was skipped.
((${#skipped[@]} == 2)) && exit 77
echo "ok: $program and $page"
exit 0
