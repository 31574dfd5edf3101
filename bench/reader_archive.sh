#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The reader's archive of the sample magazine: its size against the 15 MB budget, and what
# takes the room (each part's compressed size, as gzip -9 makes it alone).
#   bash bench/reader_archive.sh [BUILD_DIR]
# Builds the portable program and packs the sample (cmake --build BUILD_DIR --target
# sample-archive) first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target sample-archive >/dev/null
archive=$build/quartzwell-sample.tar.gz
bytes=$(stat -c %s "$archive")
work=$(mktemp -d /tmp/qw-archive-XXXXXX)
trap 'rm -rf "$work"' EXIT
tar -xzf "$archive" -C "$work"
part() { # part LABEL 'PATTERN...' -> compressed bytes of those files together
    local bytes
    # The patterns are expanded inside the unpacked folder.
    bytes=$(cd "$work"/* && tar -cf - $2 | gzip -9 | wc -c)
    printf '  %-34s %6.2f MB\n' "$1" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"
}
echo "archive_bytes $bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1e6 }') MB; budget 15 MB)"
echo "files $(tar -tzf "$archive" | grep -vc '/$')"
part "the program" 'quartzwell'
part "ICU (collation data only)" 'lib/libicu*'
part "SDL" 'lib/libSDL2*'
part "libopenmpt, Vorbis, libmpg123" 'lib/libopenmpt* lib/libvorbis* lib/libogg* lib/libmpg123*'
part "cairo, pixman, HarfBuzz, GLib" 'lib/libcairo* lib/libpixman* lib/libharfbuzz* lib/libgraphite* lib/libglib* lib/libpcre2*'
part "the picture libraries" 'lib/libpng* lib/libdeflate* lib/libjpeg* lib/libuemf*'
part "faces and licences" 'lib/fonts lib/licences'
part "the sample magazine" 'MAG quartzwell.png'
