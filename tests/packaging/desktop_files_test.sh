#!/usr/bin/env bash
# What the package hands to the desktop and to Debian, checked in the build:
# the desktop entry and the metainfo carry the one application id (which the
# window also gives Qt), and validate without a note; the README, the CI and
# the packaging script name the same files; the batch manual page shows both
# usage lines under SYNOPSIS; the copyright file is machine-readable.
#
#   desktop_files_test.sh APP_ID SOURCE_DIR APP_BUILD_DIR [BATCH_MAN_PAGE]
set -euo pipefail
id=$1
src=$2
built=$3
man_page=${4:-}
status=0
fail() { echo "FAILED: $*"; status=1; }

desktop=$built/$id.desktop
metainfo=$built/$id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry $desktop"
[ -f "$metainfo" ] || fail "no metainfo $metainfo"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate says: $out"
fi
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli: $out"
    # Errors, warnings and infos alike: the metainfo gives no note.
    if grep -qE '^[EWI]: ' <<<"$out"; then fail "appstreamcli says: $out"; fi
fi

# Everything that names the installed files names this id and no other.
for file in README.md .ci/run scripts/package.sh; do
    grep -q "$id" "$src/$file" || fail "$file does not name $id"
    others=$(grep -oE '[a-z0-9]+(\.[A-Za-z0-9]+){2,}\.(desktop|metainfo\.xml)' "$src/$file" | grep -v "^$id\." || true)
    [ -z "$others" ] || fail "$file names other ids: $others"
done
grep -q "^app_id=$id\$" "$src/scripts/package.sh" || fail "scripts/package.sh checks another id"

if [ -n "$man_page" ]; then
    synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$man_page")
    [ "$(grep -c '^\.B plinthor-batch$' <<<"$synopsis")" -eq 2 ] ||
        fail "the manual page's SYNOPSIS does not show both usage lines: $synopsis"
    grep -q -- '--merge' <<<"$synopsis" || fail "the --merge usage line is not under SYNOPSIS"
fi

# Debian's machine-readable copyright format: a header, then Files and
# License paragraphs, every named licence given in full.
copyright=$src/packaging/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "packaging/copyright does not start with the format line"
grep -q '^Upstream-Name: Plinthor$' "$copyright" || fail "packaging/copyright has no Upstream-Name"
grep -q '^Files: \*$' "$copyright" || fail "packaging/copyright has no Files: * paragraph"
grep -q '^Copyright: ' "$copyright" || fail "packaging/copyright has no Copyright field"
for licence in $(sed -n 's/^License: \(.*\)$/\1/p' "$copyright" | sort -u); do
    awk -v l="$licence" '$0 == "License: " l { getline; if ($0 ~ /^ /) found = 1 } END { exit !found }' "$copyright" ||
        fail "the licence $licence is not given in full"
done

exit $status
