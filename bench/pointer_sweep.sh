#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CPU of the real program while the pointer sweeps the four menu words back and forth at about
# 100 moves a second, on the SDL backend under its own Xvfb, with SDL's dummy sound driver
# (music playing). Beside it, in the same run and interleaved, the same program with the
# pointer still: the part of the figure that the moves cost.
#   bash bench/pointer_sweep.sh [BUILD_DIR] [RUNS]      (default build, 3 runs of 10 s each)
# Prints the medians as percent of one core (utime + stime of all the program's threads over
# the window, from /proc/<pid>/stat), and the moves per second reached.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "pointer_sweep: $tool is missing" >&2; exit 2; }
done
[ -x "$build/bin/quartzwell" ] || { echo "pointer_sweep: build quartzwell and sample-magazine first" >&2; exit 2; }

source "$(dirname "$0")/own-xvfb.sh"
own_xvfb sweep



# Across the words ASCII, MUSIC, HIRES and INFO (columns 278-531, row 166) and back, 9 pixels
# a move, 10 ms apart: about 10 s of moves.
path=()
for x in $(seq 270 9 540) $(seq 540 -9 270); do path+=(mousemove $x 166 sleep 0.01); done
moves_per_lap=$((${#path[@]} / 5))
laps=$(((1000 + moves_per_lap - 1) / moves_per_lap))
chain=()
for _ in $(seq $laps); do chain+=("${path[@]}"); done

sweep=() still=() rates=()
for run in $(seq "$runs"); do
    for what in sweep still; do
        start_magazine || exit 1
        xdotool mousemove 900 20
        sleep 2
        a=$(ticks "$pid"); t0=${EPOCHREALTIME/./}
        if [ $what = sweep ]; then
            xdotool "${chain[@]}"
        else
            sleep 10
        fi
        b=$(ticks "$pid"); t1=${EPOCHREALTIME/./}
        cpu=$(awk -v a="$a" -v b="$b" -v hz="$hz" -v us=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * (b - a) / hz / (us / 1e6) }')
        if [ $what = sweep ]; then
            sweep+=("$cpu")
            rates+=($(awk -v n=$((laps * moves_per_lap)) -v us=$((t1 - t0)) 'BEGIN { printf "%.0f", n / (us / 1e6) }'))
        else
            still+=("$cpu")
        fi
        stop_magazine
    done
done
echo "sweep_cpu_percent $(median "${sweep[@]}") (runs: ${sweep[*]}; moves/s: ${rates[*]})"
echo "still_cpu_percent $(median "${still[@]}") (runs: ${still[*]})"
