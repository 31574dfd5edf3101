#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package from a finished build, unpacks it into a scratch root, lists its
# files and runs the validators on it: lintian (no errors, no hardening tag), desktop-file-validate and
# appstreamcli. Then checks that the unpacked program finds its sample through its links, and
# that `cmake --install` lays out the same files.
# Usage: bash packaging/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$build"
rm -f quartzwell_*.deb
cpack -G DEB >"$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
deb=$(ls quartzwell_*.deb)
echo "-- $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

root=$work/root
dpkg-deb -x "$deb" "$root"
echo "-- files (the sample magazine's own files counted, not listed):"
(cd "$root" && find . -path ./usr/share/quartzwell/MAG -prune -o \( -type l -printf "%p -> %l\n" \) \
    -o \( ! -type d -printf "%p\n" \) | sort)
echo "   and $(find "$root/usr/share/quartzwell/MAG" -type f | wc -l) files in usr/share/quartzwell/MAG"

echo "-- desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "-- appstreamcli validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "-- lintian"
# Errors fail the stage, and so does any hardening tag (the programs read strangers' files);
# the other tags down to pedantic ones are shown (run as root, lintian says so first).
lintian --display-info --pedantic --fail-on error "$deb" | tee "$work/lintian.txt"
if grep -q " hardening-" "$work/lintian.txt"; then
    echo "lintian: the programs are not built with the hardening flags" >&2
    exit 1
fi

echo "-- the documentation folder holds the README the man page points to"
test -f "$root/usr/share/doc/quartzwell/README.md"
zcat "$root/usr/share/man/man1/quartzwell.1.gz" | grep -q "^the README, the licence notes"

echo "-- the unpacked program's folder holds the sample through its links"
test -x "$root/usr/bin/quartzwell"
test -f "$root/usr/lib/quartzwell/quartzwell.png"
test -d "$root/usr/lib/quartzwell/MAG/MUSIC"
status=0
"$root/usr/bin/quartzwell-check" "$root/usr/lib/quartzwell" >"$work/check.txt" || status=$?
tail -n 1 "$work/check.txt"
grep -q "problem  MAG/HIRES/Fractals/broken.jpg" "$work/check.txt"
[ "$status" -eq 1 ]
"$root/usr/bin/quartzwell-check" --new "$work/new" >/dev/null
cmp "$work/new/quartzwell" "$root/usr/lib/quartzwell/quartzwell"

echo "-- cmake --install gives the same layout"
DESTDIR=$work/installed cmake --install "$build" --prefix /usr >/dev/null
diff <(cd "$root" && find . | sort) <(cd "$work/installed" && find . | sort)
echo "-- package checked"
