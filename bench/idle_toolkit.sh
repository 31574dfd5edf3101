#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The toolkit's event loop at rest on the real SDL backend under Xvfb: CPU over 10 s with a
# 100 ms timer and with a 10 ms timer enabled. Usage: bench/idle_toolkit.sh BUILD_DIR
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/own-xvfb.sh"
own_xvfb idle
for ms in 100 10; do
    pct=$(QW_IDLE_TIMER_MS=$ms "$here/cpu_usage.sh" 10 2 "$build/tests/qw_smoke_window")
    echo "idle with a ${ms} ms timer: ${pct}% of one core"
done
