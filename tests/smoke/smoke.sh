#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts the test window on a real X server (Xvfb, 1280x1024: the display cannot switch to
# 1024x768, so the screen is letterboxed), waits for its first presented frame, photographs the
# screen until the expected picture is there, then closes it with a real click.
set -u
bin=$1
work=$(mktemp -d)
xpid="" ppid=""
cleanup() {
    [ -n "$ppid" ] && kill "$ppid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    [ -n "${KEEP_SHOT:-}" ] && cp "$work/shot.png" "$KEEP_SHOT"
    rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display number and writes it to the file once it is listening.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 300); do grep -q . "$work/display" && break; kill -0 $xpid 2>/dev/null || break; sleep 0.1; done
grep -q . "$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$work/display") SDL_AUDIODRIVER=dummy QW_TRACE_STARTUP=1
"$bin" >"$work/out" 2>"$work/err" &
ppid=$!
for _ in $(seq 600); do grep -q first-frame "$work/err" && break; kill -0 $ppid 2>/dev/null || break; sleep 0.1; done
grep -q first-frame "$work/err" || { echo "no frame was presented"; cat "$work/err"; exit 1; }
# The frame has reached the server, but a later resize may repaint it: look until the picture
# is the expected one.
check() {
    import -window root "$work/shot.png" || return 1
    /usr/bin/python3 - "$work/shot.png" <<'EOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
want = {(640, 512): (0, 255, 0),   # the square, scaled into the middle of the letterboxed screen
        (100, 500): (255, 0, 0),   # left half
        (1200, 500): (0, 0, 255),  # right half
        (640, 10): (0, 0, 0)}      # black bar above the 1280x960 picture
bad = [f"pixel {x},{y}: got {im.getpixel((x, y))}, want {c}" for (x, y), c in want.items()
       if im.getpixel((x, y)) != c]
print("\n".join(bad))
sys.exit(1 if bad else 0)
EOF
}
shown=0
for _ in $(seq 120); do check >"$work/verdict" && { shown=1; break; }; sleep 0.25; done
[ $shown = 1 ] || { cat "$work/verdict"; exit 1; }
xdotool mousemove 640 512 click 1
for _ in $(seq 300); do kill -0 $ppid 2>/dev/null || break; sleep 0.1; done
if kill -0 $ppid 2>/dev/null; then echo "a click on the square did not close the window"; exit 1; fi
wait $ppid
ppid=""
echo "smoke: ok"
