#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up of the real program against a minimal SDL program, side by side under one Xvfb:
# process start (the clock read just before the exec) to the first presented frame, the
# program's display mode switch excluded; both run 7 times, interleaved; medians and their
# ratio. The minimal program is built here from bench/minimal_sdl.c.
#   bash bench/startup_vs_sdl.sh [BUILD_DIR] [RUNS]
# Prints: program_ms, minimal_sdl_ms, ratio, with every run, and the CPU each used to its frame.
set -u
source "$(dirname "$0")/own-xvfb.sh"
bench_args 7 "$@"
need_tools Xvfb xdotool cc pkg-config
[ -x "$build/bin/quartzwell" ] || { echo "startup_vs_sdl: build quartzwell and sample-magazine first" >&2; exit 2; }
work=$(mktemp -d /tmp/qw-startup-XXXXXX)
cc -O2 -o "$work/minimal_sdl" "$root/bench/minimal_sdl.c" $(pkg-config --cflags --libs sdl2) ||
    { echo "startup_vs_sdl: cannot build the minimal SDL program" >&2; exit 1; }
own_xvfb startup
export QW_TRACE_STARTUP=1

# in_dir DIR COMMAND: COMMAND started in DIR, the clock read into $work/t0 just before
in_dir() { cd "$1" && echo "${EPOCHREALTIME/./}" >"$work/t0" && exec "$2"; }

prog=() prog_cpu=() mini=() mini_cpu=()
for run in $(seq "$runs"); do
    first_frame_into prog "$work/t0" in_dir "$build/bin" ./quartzwell || exit 1
    first_frame_into mini "$work/t0" in_dir "$work" ./minimal_sdl || exit 1
done
p=$(median "${prog[@]}") m=$(median "${mini[@]}")
echo "program_ms $p (runs: ${prog[*]}; CPU to first frame: $(median "${prog_cpu[@]}") ms)"
echo "minimal_sdl_ms $m (runs: ${mini[*]}; CPU to first frame: $(median "${mini_cpu[@]}") ms)"
echo "ratio $(awk -v p="$p" -v m="$m" 'BEGIN { printf "%.2f", p / m }')"
