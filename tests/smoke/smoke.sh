#!/usr/bin/env bash
# Starts the test window on a real X server (Xvfb, 1280x1024: the display cannot switch to
# 1024x768, so the screen is letterboxed), checks a screenshot, then closes it with a real click.
set -u
bin=$1
work=$(mktemp -d)
trap 'kill $xpid $ppid 2>/dev/null; [ -n "${KEEP_SHOT:-}" ] && cp "$work/shot.png" "$KEEP_SHOT"; rm -rf "$work"' EXIT
disp=:$((90 + RANDOM % 100))
Xvfb $disp -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
export DISPLAY=$disp SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$bin" >"$work/out" 2>"$work/err" &
ppid=$!
for _ in $(seq 100); do grep -q ready "$work/out" && break; sleep 0.1; done
grep -q ready "$work/out" || { echo "window never became ready"; cat "$work/err"; exit 1; }
import -window root "$work/shot.png" || exit 1
pixel() { /usr/bin/python3 -c "from PIL import Image; im=Image.open(\"$work/shot.png\").convert(\"RGB\"); print(\"%d,%d,%d\" % im.getpixel(($1,$2)))"; }
fail=0
check() { local got; got=$(pixel "$1" "$2"); [ "$got" = "$3" ] || { echo "pixel $1,$2: got $got, want $3"; fail=1; }; }
check 640 512 0,255,0   # the square, scaled into the middle of the letterboxed screen
check 100 500 255,0,0   # left half
check 1200 500 0,0,255  # right half
check 640 10 0,0,0      # black bar above the 1280x960 picture
[ $fail = 0 ] || exit 1
xdotool mousemove 640 512 click 1
for _ in $(seq 50); do kill -0 $ppid 2>/dev/null || break; sleep 0.1; done
if kill -0 $ppid 2>/dev/null; then echo "a click on the square did not close the window"; exit 1; fi
wait $ppid
echo "smoke: ok"
