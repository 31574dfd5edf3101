#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Photographs the real program over the sample magazine: a private 1024x768 X server (Xvfb),
# real pointer clicks (xdotool), whole-screen grabs (ImageMagick's import).
#
#   bash tools/screenshots/take.sh [BUILD_DIR] [OUTPUT_DIR]
#
# BUILD_DIR (default build) must hold bin/quartzwell and the sample magazine beside it
# (cmake --build build --target quartzwell sample-magazine). OUTPUT_DIR defaults to
# docs/screenshots. Writes info.png, ascii.png, music.png, hires.png and fullscreen.png, and
# checks on the way that the program plays sound (SDL's disk audio driver records it).
# Needs: xvfb x11-utils xdotool imagemagick python3-pil.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-docs/screenshots}")
bin="$build/bin"
[ -x "$bin/quartzwell" ] || { echo "no $bin/quartzwell: build it first" >&2; exit 1; }
[ -f "$bin/quartzwell.png" ] && [ -d "$bin/MAG" ] ||
    { echo "no sample magazine in $bin: cmake --build $build --target sample-magazine" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
xpid="" ppid=""
cleanup() {
    [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
disp=
for _ in $(seq 100); do
    read -r disp <"$work/display" && break
    disp=
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$disp" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$disp"

# The program reads its content beside itself; the first presented frame is traced to stderr.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" QW_TRACE_STARTUP=1 \
    "$bin/quartzwell" >"$work/out" 2>"$work/err" &
ppid=$!
for _ in $(seq 150); do grep -q first-frame "$work/err" && break; sleep 0.1; done
grep -q first-frame "$work/err" || { echo "no first frame" >&2; cat "$work/err" >&2; exit 1; }

# Pointer moves first, as a hand would: the word under the pointer lights before the click.
click() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep "${3:-0.6}"
}
shot() {
    import -window root "$work/$1.png"
    # Keep only what the program painted: no text chunks or timestamps that change per run.
    /usr/bin/python3 -c "
from PIL import Image
im = Image.open('$work/$1.png').convert('RGB')
assert im.size == (1024, 768), im.size
im.save('$out/$1.png', optimize=True)"
    echo "$out/$1.png"
}
park() { xdotool mousemove 1010 740; sleep 0.3; } # a spot with nothing to light

sleep 1
park
shot info

# ASCII: the Gothic category, then its first page.
click 309 166
click 196 200
click 872 200
park
shot ascii

# MUSIC: the Chiptune category, then its third track; the category menu stays up.
click 375 166
click 196 232
click 872 226 1.0
park
shot music

# HIRES: the landscapes category, then castle.wmf centred in the box.
click 441 166
click 196 232
click 872 213 1.0
park
shot hires

# Up steps back to Aurora.png; a click on the box opens the full-screen view.
xdotool key Up
sleep 0.8
click 496 412 1.0
park
shot fullscreen
click 512 384

# The exit spot: the white bird in the grass.
click 248 710 0.5
for _ in $(seq 30); do kill -0 "$ppid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$ppid" 2>/dev/null; then echo "the exit spot did not end the program" >&2; exit 1; fi
wait "$ppid" || true
ppid=""

# The sound went to the disk driver's file: it must not be silence.
/usr/bin/python3 -c "
import array, sys
a = array.array('h'); a.frombytes(open('$work/audio.raw', 'rb').read())
peak = max(map(abs, a), default=0)
print(f'audio: {len(a) / 2 / 44100:.1f} s recorded, peak {peak}')
sys.exit(0 if peak > 1000 else 1)"
