#!/usr/bin/env bash
# Builds the Debian package, has Debian's checker lintian look at it (any error
# or warning fails), unpacks it into a temporary root and checks what an
# installation would put on the machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
package=$("$here/scripts/package" | tail -1)
root=$(mktemp -d -t gryndle-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "package check FAILED: $*" >&2; exit 1; }

if ! lintian_report=$(lintian --fail-on error,warning --tag-display-limit 0 "$package" 2>&1) ||
    grep -qE '^[EW]: ' <<<"$lintian_report"; then
    echo "$lintian_report" >&2
    fail "lintian reports errors or warnings"
fi

dpkg -x "$package" "$root"
[ -x "$root/usr/bin/gryndle" ] || fail "no usr/bin/gryndle"
for file in usr/share/applications/io.corvath.Gryndle.desktop usr/share/metainfo/io.corvath.Gryndle.metainfo.xml \
    usr/share/icons/hicolor/48x48/apps/io.corvath.Gryndle.png usr/share/icons/hicolor/256x256/apps/io.corvath.Gryndle.png \
    usr/share/man/man1/gryndle.1.gz usr/share/doc/gryndle/copyright usr/share/doc/gryndle/changelog.gz; do
    [ -f "$root/$file" ] || fail "no $file"
done
# The manual page names the options, the window's keys and the files the program keeps.
manual=$(zcat "$root/usr/share/man/man1/gryndle.1.gz")
for named in '\\-\\-help' '\\-\\-version' '\.B Enter' '\.B Delete' '\.B Esc' '\.B F5' Gryndle.reg gryndle.LOG \
    'XDG_STATE_HOME/Corvath'; do
    grep -q -- "$named" <<<"$manual" || fail "the manual page does not name $named"
done
# The licence that lets anyone install and use it, as LICENSE grants it.
grep -q '^License: Expat$' "$root/usr/share/doc/gryndle/copyright" || fail "the copyright file names no MIT (Expat) licence"
grep -q 'Permission is hereby granted, free of charge' "$root/usr/share/doc/gryndle/copyright" ||
    fail "the copyright file lacks the licence text"
grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/io.corvath.Gryndle.metainfo.xml" ||
    fail "the metadata names another licence"
desktop-file-validate "$root/usr/share/applications/io.corvath.Gryndle.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.corvath.Gryndle.metainfo.xml" >/dev/null || fail "metainfo"
depends=$(dpkg-deb -f "$package" Depends)
for runtime in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
    grep -q "$runtime" <<<"$depends" || fail "Depends lacks $runtime: $depends"
done
echo "package check passed: $(basename "$package") ($depends)"
