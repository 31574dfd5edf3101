#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up of the real program against a minimal SDL program, side by side under one Xvfb:
# process start (the clock read just before the exec) to the first presented frame, the
# program's display mode switch excluded; both run 7 times, interleaved; medians and their
# ratio. The minimal program is built here from bench/minimal_sdl.c.
#   bash bench/startup_vs_sdl.sh [BUILD_DIR] [RUNS]
# Prints: program_ms, minimal_sdl_ms, ratio, with every run, and the CPU each used to its frame.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-7}
for tool in Xvfb xdotool cc pkg-config; do
    command -v $tool >/dev/null || { echo "startup_vs_sdl: $tool is missing" >&2; exit 2; }
done
[ -x "$build/bin/quartzwell" ] || { echo "startup_vs_sdl: build quartzwell and sample-magazine first" >&2; exit 2; }
work=$(mktemp -d /tmp/qw-startup-XXXXXX)
cc -O2 -o "$work/minimal_sdl" "$root/bench/minimal_sdl.c" $(pkg-config --cflags --libs sdl2) ||
    { echo "startup_vs_sdl: cannot build the minimal SDL program" >&2; exit 1; }
source "$(dirname "$0")/own-xvfb.sh"
own_xvfb startup
export QW_TRACE_STARTUP=1

# first_frame DIR COMMAND -> "ms cpu_ms" of one start
first_frame() {
    local dir=$1 cmd=$2 err=$work/err.$RANDOM line first mode t0
    (cd "$dir" && echo "${EPOCHREALTIME/./}" >"$err.t0" && exec "$cmd") 2>"$err" &
    pid=$!
    for _ in $(seq 500); do grep -q first-frame "$err" && break; sleep 0.01; done
    line=$(grep first-frame "$err")
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    pid=
    [ -n "$line" ] || { echo "startup_vs_sdl: $cmd presented no frame" >&2; cat "$err" >&2; return 1; }
    t0=$(($(cat "$err.t0") * 1000))
    first=$(echo "$line" | awk '{print $2}')
    mode=$(echo "$line" | awk '{print $4}')
    echo "$line" | awk -v f="$first" -v t="$t0" -v m="$mode" '{ printf "%.1f %.1f\n", (f - t - m) / 1e6, $6 / 1e6 }'
    # Let the X server settle between starts.
    sleep 0.3
}

prog=() prog_cpu=() mini=() mini_cpu=()
for run in $(seq "$runs"); do
    read -r ms cpu <<<"$(first_frame "$build/bin" ./quartzwell)" || exit 1
    prog+=("$ms") prog_cpu+=("$cpu")
    read -r ms cpu <<<"$(first_frame "$work" ./minimal_sdl)" || exit 1
    mini+=("$ms") mini_cpu+=("$cpu")
done
p=$(median "${prog[@]}") m=$(median "${mini[@]}")
echo "program_ms $p (runs: ${prog[*]}; CPU to first frame: $(median "${prog_cpu[@]}") ms)"
echo "minimal_sdl_ms $m (runs: ${mini[*]}; CPU to first frame: $(median "${mini_cpu[@]}") ms)"
echo "ratio $(awk -v p="$p" -v m="$m" 'BEGIN { printf "%.2f", p / m }')"
