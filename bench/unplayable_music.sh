#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What a magazine whose MUSIC holds nothing playable costs: the real program on the SDL backend
# under its own Xvfb (SDL's dummy sound driver), with 20 small junk .mod files and one 100 MB
# file that is no music in one category, measured from outside: CPU (utime + stime of all its
# threads, from /proc) and resident memory over 20 s, against the same program with the sample
# magazine playing music and no input (the idle magazine). Budget: at most 2% of one core and
# 60 MB peak, and no growth.
#   bash bench/unplayable_music.sh [BUILD_DIR]      (default: build; needs Xvfb)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${QW_WINDOW_SECONDS:-20}
[ -x "$build/bin/quartzwell" ] || { echo "build $build/bin/quartzwell first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 2; }

source "$(dirname "$0")/own-xvfb.sh"
own_xvfb unplayable

# The magazine: a copy of the program (it reads the folder it really is in) and the INFO page.
mag=$work/junk
mkdir -p "$mag/MAG/MUSIC/junk"
cp "$build/bin/quartzwell" "$build/bin/quartzwell.png" "$mag/"
for i in $(seq -w 1 20); do
    head -c $((4096 + 997 * 10#$i)) /dev/urandom >"$mag/MAG/MUSIC/junk/track$i.mod"
done
head -c $((100 * 1024 * 1024)) /dev/urandom >"$mag/MAG/MUSIC/junk/holiday-video.avi"

kb() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/status"; }

# measure FOLDER LABEL: starts the program there, waits for its first frame, then reports CPU
# and memory over the first $seconds s (start-up and the first round included) and over the
# next $seconds s.
measure() {
    local folder=$1 label=$2 trace=$work/trace.$RANDOM a b c rss0 rss1 rss2
    (cd "$folder" && QW_TRACE_STARTUP=1 exec ./quartzwell) 2>"$trace" &
    pid=$!
    for _ in $(seq 300); do grep -q first-frame "$trace" && break; sleep 0.02; done
    grep -q first-frame "$trace" || { echo "$label: no frame presented" >&2; cat "$trace" >&2; return 1; }
    a=$(ticks $pid); rss0=$(kb $pid VmRSS)
    sleep "$seconds"
    b=$(ticks $pid); rss1=$(kb $pid VmRSS)
    sleep "$seconds"
    c=$(ticks $pid); rss2=$(kb $pid VmRSS)
    local hwm
    hwm=$(kb $pid VmHWM)
    kill $pid; wait $pid 2>/dev/null; pid=
    awk -v l="$label" -v a="$a" -v b="$b" -v c="$c" -v hz="$hz" -v s="$seconds" \
        -v r0="$rss0" -v r1="$rss1" -v r2="$rss2" -v h="$hwm" 'BEGIN {
        printf "%-34s CPU first %ds %5.2f%%, next %ds %5.2f%% of one core; RSS %.1f -> %.1f -> %.1f MB, peak %.1f MB\n",
            l, s, 100 * (b - a) / hz / s, s, 100 * (c - b) / hz / s, r0 / 1024, r1 / 1024, r2 / 1024, h / 1024 }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "$mag" "nothing playable (20 junk + 100 MB)"
measure "$build/bin" "sample magazine, music playing"
