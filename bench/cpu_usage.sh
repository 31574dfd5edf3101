#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# CPU used by a command over a time window, as a percentage of one core:
#   bench/cpu_usage.sh SECONDS WARMUP_SECONDS command args...
# Reads utime+stime of the process (all its threads) from /proc before and after the window.
set -u
secs=$1 warm=$2
shift 2
"$@" >/dev/null 2>&1 &
pid=$!
sleep "$warm"
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
a=$(ticks)
sleep "$secs"
b=$(ticks)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$secs" 'BEGIN { printf "%.2f\n", 100 * (b - a) / hz / s }'
