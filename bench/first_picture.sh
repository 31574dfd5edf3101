#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start to the first picture on the screen, measured from outside and alike for both programs:
# the magazine and `feh` showing one 1024x768 PNG full screen (the magazine's own first screen,
# composed headless), each started by bench/pixel_watch.c, which reads one pixel of the screen
# until it changes. The screen is black at first (-br) and the pixel is one the picture makes
# bright, so a window mapped black does not count. Runs interleaved, medians and their ratio.
#   bash bench/first_picture.sh [BUILD_DIR] [RUNS]         on a 1920x1080 Xvfb (cannot switch)
#   QW_FIRST_PICTURE_XORG=1 bash bench/first_picture.sh ... on Xorg's dummy driver, which really
#                                                            switches to 1024x768 (needs root)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-9}
for tool in Xvfb feh cc pkg-config; do
    command -v $tool >/dev/null || { echo "first_picture: $tool is missing" >&2; exit 2; }
done
[ -x "$build/tests/qw_display_reference" ] ||
    { echo "first_picture: build the project (with its tests) first" >&2; exit 2; }
work=$(mktemp -d /tmp/qw-first-picture-XXXXXX)
cc -O2 -o "$work/pixel_watch" "$root/bench/pixel_watch.c" $(pkg-config --cflags --libs x11) ||
    { echo "first_picture: cannot build pixel_watch" >&2; exit 1; }
printf 'save %s\n' "$work/start.png" | "$build/tests/qw_display_reference" "$build/bin" >/dev/null ||
    { echo "first_picture: the reference screen could not be composed" >&2; exit 1; }
source "$(dirname "$0")/own-xvfb.sh"
trap own_xvfb_cleanup EXIT

if [ -n "${QW_FIRST_PICTURE_XORG:-}" ]; then
    cat >"$work/xorg.conf" <<'CONF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1920x1080" "1024x768"
        Virtual 1920 1080
    EndSubSection
EndSection
CONF
    number=$work/xorg-display
    Xorg -config "$work/xorg.conf" -noreset -nolisten tcp -sharevts -novtswitch -br \
        -logfile "$work/xorg.log" -displayfd 3 3>"$number" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do read -r n <"$number" 2>/dev/null && break; sleep 0.05; done
    [ -n "${n:-}" ] || { echo "first_picture: Xorg would not start" >&2; exit 1; }
    export DISPLAY=:$n SDL_AUDIODRIVER=dummy
    display="Xorg dummy 1920x1080, the magazine switching to 1024x768"
    # Inside the 1024x768 the switch leaves, where both pictures are bright: the magazine's
    # screen point 560,60 (switched), feh's letterboxed picture at 560,60 of 1920x1080.
    px=560 py=60
else
    start_xvfb 1920x1080 -br || exit 1
    export DISPLAY=$disp SDL_AUDIODRIVER=dummy
    display="Xvfb 1920x1080 (cannot switch: both letterboxed)"
    # The angel's head: screen point 512,80 of the letterboxed picture.
    px=960 py=120
fi

pid= rt_xvfb=
watch() { "$work/pixel_watch" "$px" "$py" 20 "$@"; }
prog=() viewer=()
for run in $(seq "$runs"); do
    ms=$(cd "$build/bin" && watch ./quartzwell) || exit 1
    prog+=("$ms")
    sleep 0.3
    ms=$(watch feh -F -Z --no-menus "$work/start.png") || exit 1
    viewer+=("$ms")
    sleep 0.3
done
p=$(median "${prog[@]}") f=$(median "${viewer[@]}")
echo "display: $display"
echo "quartzwell_ms $p (runs: ${prog[*]})"
echo "feh_ms $f (runs: ${viewer[*]})"
echo "ratio $(awk -v p="$p" -v f="$f" 'BEGIN { printf "%.2f", p / f }')"
