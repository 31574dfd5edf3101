#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The magazine checker's two budgets, on the real program:
#   - checking the sample magazine (build/bin) takes at most 3 s: wall time, median of 5 runs;
#   - its peak resident memory stays under 100 MB on a magazine holding a 1 GB file that is no
#     music (in MUSIC, and the same file under a page's name in ASCII) and 4000x3000 pictures (a
#     JPEG and a noise PNG in HIRES, the PNG also as an ASCII page). Not under a HIRES picture's
#     name: the picture loader reads a picture file of up to 1 GB whole, in the program as here.
# Usage: bash bench/checker.sh [BUILD_DIR]   (needs /usr/bin/time, python3 with Pillow and numpy)
set -euo pipefail
build=${1:-build}
checker=$build/bin/quartzwell-check
[ -x "$checker" ] || { echo "no $checker: build the quartzwell-check target first" >&2; exit 2; }
[ -d "$build/bin/MAG" ] || { echo "no sample magazine: build the sample-magazine target" >&2; exit 2; }

# Wall time and CPU time (user + system) of each run; the median of five of each.
walls=()
cpus=()
for _ in 1 2 3 4 5; do
    /usr/bin/time -q -f "%e %U %S" -o "$build/checker-time" "$checker" "$build/bin" >/dev/null || true
    read -r wall user sys <"$build/checker-time"
    walls+=("$wall")
    cpus+=("$(echo "$user + $sys" | bc)")
done
rm -f "$build/checker-time"
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
echo "sample magazine checked in $(median "${walls[@]}") s wall (runs: ${walls[*]}), $(median "${cpus[@]}") s CPU; budget 3 s; load average $(cut -d' ' -f1-3 /proc/loadavg)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mag=$work/mag
mkdir -p "$mag/MAG/MUSIC/Big" "$mag/MAG/HIRES/Big" "$mag/MAG/ASCII/Big"
# Real bytes, not a hole: a gigabyte of noise, linked under two names.
head -c 1073741824 /dev/urandom >"$mag/MAG/MUSIC/Big/video.mod"
ln "$mag/MAG/MUSIC/Big/video.mod" "$mag/MAG/ASCII/Big/video.png"
/usr/bin/python3 - "$mag" <<'EOF'
import sys
import numpy as np
from PIL import Image
mag = sys.argv[1]
rng = np.random.default_rng(1)
noise = Image.fromarray(rng.integers(0, 256, (3000, 4000, 3), dtype=np.uint8), "RGB")
noise.save(f"{mag}/MAG/HIRES/Big/noise.png", compress_level=1)
noise.save(f"{mag}/MAG/ASCII/Big/noise.png", compress_level=1)
y, x = np.mgrid[0:3000, 0:4000]
photo = np.stack([(x * 255 // 4000), (y * 255 // 3000), ((x + y) % 256)], axis=2).astype(np.uint8)
Image.fromarray(photo, "RGB").save(f"{mag}/MAG/HIRES/Big/photo.jpg", quality=90)
Image.new("RGB", (640, 400)).save(f"{mag}/quartzwell.png")
EOF
/usr/bin/time -q -f "%M %e" -o "$work/time" "$checker" "$mag" >"$work/report" || true
read -r kb seconds <"$work/time"
cat "$work/report"
echo "peak resident memory $((kb / 1024)) MB (${seconds} s) on a 1 GB non-music file and 4000x3000 pictures; budget 100 MB"
