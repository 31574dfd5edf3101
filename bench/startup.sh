#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Process start to first presented frame of the real program with the sample magazine, on the
# SDL backend under Xvfb, excluding the display mode switch; median of 7 runs. Also prints the
# peak resident memory of the last run after it has sat for 3 s.
#   bench/startup.sh BUILD_DIR
set -u
build=$(cd "${1:-build}" && pwd)
source "$(dirname "$0")/own-xvfb.sh"
own_xvfb startup
export QW_TRACE_STARTUP=1
cd "$build/bin"
results=()
for run in 1 2 3 4 5 6 7; do
    err=$(mktemp)
    # The clock just before the exec, read without starting another process.
    (echo "${EPOCHREALTIME/./}" >"$err.t0" && exec ./quartzwell) 2>"$err" &
    pid=$!
    for _ in $(seq 100); do grep -q first-frame "$err" && break; sleep 0.05; done
    line=$(grep first-frame "$err")
    if [ $run = 7 ]; then
        sleep 3
        hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
    fi
    kill $pid; wait $pid 2>/dev/null; pid=
    t0=$(($(cat "$err.t0") * 1000))
    rm -f "$err" "$err.t0"
    [ -n "$line" ] || { echo "no frame was presented"; exit 1; }
    first=$(echo "$line" | awk '{print $2}')
    mode=$(echo "$line" | awk '{print $4}')
    results+=($(( (first - t0 - mode) / 1000 )))
done
median=$(printf '%s\n' "${results[@]}" | sort -n | sed -n 4p)
echo "start to first frame (us, excluding the mode switch), 7 runs: ${results[*]}"
echo "median: $((median / 1000)).$(( (median % 1000) / 100 )) ms"
echo "peak resident memory after start-up: $((hwm / 1024)) MB"
