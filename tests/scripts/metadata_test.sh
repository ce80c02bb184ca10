#!/usr/bin/env bash
# The version and its release, said in one place (CMake's project version) and repeated where
# packagers and software centres read it: debian/changelog, the AppStream metainfo's newest
# release (of the changelog's date), the manual's title line. The metainfo passes AppStream's
# validator without a warning (skipped, 77, when appstreamcli is not installed).
# Usage: metadata_test.sh VERSION SOURCE_DIR
set -uo pipefail
version=$1 src=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
metainfo=$(ls "$src"/packaging/*.metainfo.xml)

changelog=$(sed -n '1s/^morvanta (\([^)]*\)).*/\1/p' "$src/debian/changelog")
[[ "$changelog" == "$version" ]] || fail "debian/changelog is at '$changelog', the project at $version"
release=$(grep -m 1 -o '<release version="[^"]*" date="[^"]*"' "$metainfo")
[[ "$release" == "<release version=\"$version\" "* ]] ||
    fail "the metainfo's newest release is not $version: $release"
# The date of the changelog's newest entry is the release's.
stamp=$(sed -n '0,/^ -- /s/^ -- .*>  //p' "$src/debian/changelog")
day=$(date -u -d "$stamp" +%Y-%m-%d 2>/dev/null)
[[ "$release" == *"date=\"$day\"" ]] || fail "the release's date is not the changelog's $day: $release"
head -n 1 "$src/man/morvanta.6" | grep -qF "\"morvanta $version\"" ||
    fail "the manual's title line is not of $version: $(head -n 1 "$src/man/morvanta.6")"

skipped=no
if command -v appstreamcli >/dev/null 2>&1; then
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
    grep -qE '^[EW]: ' <<<"$report" && fail "appstreamcli validate reports: $report"
else
    skipped=yes
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    report=$(desktop-file-validate "$src"/packaging/*.desktop 2>&1) || fail "desktop-file-validate: $report"
fi

((failures)) && exit 1
[[ $skipped == yes ]] && { echo "skipped: appstreamcli is not installed"; exit 77; }
echo "ok: $version everywhere, the metainfo valid"
exit 0
