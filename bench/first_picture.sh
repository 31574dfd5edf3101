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
source "$(dirname "$0")/own-xvfb.sh"
bench_args 9 "$@"
need_tools Xvfb feh cc pkg-config
[ -x "$build/tests/qw_display_reference" ] ||
    { echo "first_picture: build the project (with its tests) first" >&2; exit 2; }
work=$(mktemp -d /tmp/qw-first-picture-XXXXXX)
cc -O2 -o "$work/pixel_watch" "$root/bench/pixel_watch.c" $(pkg-config --cflags --libs x11) ||
    { echo "first_picture: cannot build pixel_watch" >&2; exit 1; }
printf 'save %s\n' "$work/start.png" | "$build/tests/qw_display_reference" "$build/bin" >/dev/null ||
    { echo "first_picture: the reference screen could not be composed" >&2; exit 1; }
trap own_xvfb_cleanup EXIT

if [ -n "${QW_FIRST_PICTURE_XORG:-}" ]; then
    number=$work/xorg-display
    Xorg -config "$root/tests/display/xorg-dummy.conf" -noreset -nolisten tcp -sharevts \
        -novtswitch -br -logfile "$work/xorg.log" -displayfd 3 3>"$number" >/dev/null 2>&1 &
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
