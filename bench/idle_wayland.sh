#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The magazine idle on its INFO page with music playing (SDL's dummy sound driver), on weston
# natively (shared-memory buffers) against the X11 path (through weston's Xwayland, and on a
# plain Xvfb of the same size), interleaved. CPU over each window as a percentage of one core,
# of the program and of weston (the compositor's share of drawing what the program sends).
# weston runs on an Xvfb (its X11 backend, pixman renderer), as the display tests run it.
#   bash bench/idle_wayland.sh [BUILD_DIR] [RUNS] [SECONDS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3} secs=${3:-20}
for tool in Xvfb weston; do
    command -v $tool >/dev/null || { echo "idle_wayland: $tool is missing" >&2; exit 2; }
done
source "$(dirname "$0")/own-xvfb.sh"
work=$(mktemp -d /tmp/qw-idle-wayland-XXXXXX)
pid= rt_xvfb=
trap own_xvfb_cleanup EXIT
export SDL_AUDIODRIVER=dummy
start_xvfb 1920x1080 || exit 1
rt_xvfb=$xvfb plain=$disp
start_xvfb 1920x1080 || exit 1
weston_outer=$disp
export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
DISPLAY=$weston_outer weston --no-config --socket=wayland-qw --idle-time=0 --backend=x11-backend.so \
    --use-pixman --xwayland --width=1920 --height=1080 >"$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 200); do
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
    [ -n "$xwayland" ] && [ -S "$XDG_RUNTIME_DIR/wayland-qw" ] && break
    sleep 0.05
done
[ -n "$xwayland" ] || { echo "idle_wayland: weston did not start" >&2; kill $weston; exit 1; }
trap 'kill $weston 2>/dev/null; own_xvfb_cleanup' EXIT

# window NAME ENV... -> "program% weston%" over $secs once the first frame is out
window() {
    local a b wa wb
    (cd "$build/bin" && exec env "$@" QW_TRACE_STARTUP=1 ./quartzwell) >/dev/null 2>"$work/trace" &
    pid=$!
    for _ in $(seq 500); do grep -q first-frame "$work/trace" && break; sleep 0.02; done
    sleep 2
    a=$(ticks $pid) wa=$(ticks $weston)
    sleep "$secs"
    b=$(ticks $pid) wb=$(ticks $weston)
    stop_magazine
    awk -v a="$a" -v b="$b" -v wa="$wa" -v wb="$wb" -v hz="$hz" -v s="$secs" \
        'BEGIN { printf "%.2f %.2f\n", 100 * (b - a) / hz / s, 100 * (wb - wa) / hz / s }'
}
native=() native_w=() xw=() xw_w=() x11=()
for run in $(seq "$runs"); do
    read -r p w <<<"$(window SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=wayland-qw DISPLAY=)"
    native+=("$p") native_w+=("$w")
    read -r p w <<<"$(window DISPLAY="$xwayland" WAYLAND_DISPLAY=wayland-qw)"
    xw+=("$p") xw_w+=("$w")
    read -r p w <<<"$(window DISPLAY="$plain")"
    x11+=("$p")
done
echo "wayland_native_percent $(median "${native[@]}") (runs: ${native[*]}; weston meanwhile: ${native_w[*]})"
echo "xwayland_percent $(median "${xw[@]}") (runs: ${xw[*]}; weston meanwhile: ${xw_w[*]})"
echo "x11_xvfb_percent $(median "${x11[@]}") (runs: ${x11[*]})"
