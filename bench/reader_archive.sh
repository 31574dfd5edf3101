#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The reader's archive of the sample magazine: its size against the 15 MB budget, and what
# takes the room (each part's compressed size, as gzip -9 makes it alone); then, where the
# portable program carries the Windows edition (BUILD_DIR configured with -DQW_WIN64_BUILD),
# the zip for Linux and Windows readers and what the Windows part adds to it.
#   bash bench/reader_archive.sh [BUILD_DIR]
# Builds the portable program and packs the sample (cmake --build BUILD_DIR --target
# sample-archive, and sample-zip) first.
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

# The zip for Linux and Windows readers alike, where the portable program carries the Windows
# edition: its size, and what the Windows program, its DLLs and their licences add to it (their
# entries' compressed bytes with their local and central headers) against the 12 MB budget.
if [ ! -f "$build/portable/quartzwell.exe" ]; then
    echo "zip: skipped (the portable program has no Windows edition: configure $build with" \
        "-DQW_WIN64_BUILD=DIR, DIR made by bash scripts/qw.sh windows)"
    exit 0
fi
cmake --build "$build" --target sample-zip >/dev/null
python3 - "$build/quartzwell-sample.zip" <<'PY'
import os, sys, zipfile
path = sys.argv[1]
def windows(name):
    inside = name.split("/", 1)[1]
    return (inside.lower().endswith((".exe", ".dll"))
            or inside.startswith("lib/licences/windows/"))
with zipfile.ZipFile(path) as z:
    entries = z.infolist()
    # The local header repeats the central one's name and extra fields (the writer puts the
    # same timestamp in both, and no entry here is large enough for Zip64 sizes).
    added = sum(i.compress_size + 30 + 46 + 2 * (len(i.filename.encode()) + len(i.extra))
                for i in entries if windows(i.filename))
    size = sum(i.file_size for i in entries if windows(i.filename))
total = os.path.getsize(path)
print(f"zip_bytes {total} ({total / 1e6:.2f} MB; {len(entries)} entries)")
print(f"windows_added_bytes {added} ({added / 1e6:.2f} MB compressed, {size / 1e6:.2f} MB unpacked;"
      f" budget 12 MB)")
PY
