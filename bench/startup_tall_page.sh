#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up with a tall INFO page against the minimal SDL program (bench/startup_vs_sdl.sh): the
# sample magazine with its INFO page replaced by a page of ROWS rows of text-like ink on black,
# 681 pixels wide, 8-bit RGB, written here with Python's zlib.
#   bash bench/startup_tall_page.sh [BUILD_DIR] [ROWS] [RUNS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rows=${2:-10000}
runs=${3:-15}
[ -x "$build/bin/quartzwell" ] || { echo "startup_tall_page: build quartzwell and sample-magazine first" >&2; exit 2; }
work=$(mktemp -d /tmp/qw-tall-page-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
# The program reads the folder it really is in: a copy of it, beside the sample's music.
cp "$build/bin/quartzwell" "$work/bin/"
ln -s "$build/bin/MAG" "$work/bin/MAG"
/usr/bin/python3 - "$work/bin/quartzwell.png" "$rows" <<'PY'
import random, struct, sys, zlib
path, height, width = sys.argv[1], int(sys.argv[2]), 681
random.seed(5)
rows = bytearray()
for y in range(height):
    rows.append(random.choice([0, 1, 2, 4]))  # None, Sub, Up, Paeth: any bytes are valid rows
    line = bytearray(width * 3)
    if y % 13 < 9:
        for x in range(0, width, 7):
            if random.random() < 0.35:
                ink = random.choice([(200, 200, 200), (120, 255, 120), (255, 80, 80)])
                for k in range(min(5, width - x)):
                    if random.random() < 0.6:
                        line[(x + k) * 3:(x + k) * 3 + 3] = bytes(ink)
    rows += line
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
data = zlib.compress(bytes(rows), 9)
for i in range(0, len(data), 8192):
    png += chunk(b"IDAT", data[i:i + 8192])
open(path, "wb").write(png + chunk(b"IEND", b""))
PY
echo "INFO page: 681x$rows, $(stat -c %s "$work/bin/quartzwell.png") bytes"
bash "$root/bench/startup_vs_sdl.sh" "$work" "$runs"
