#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Peak resident memory (VmHWM) of the real program with the fallback faces loaded, against the
# idle sample magazine: on the SDL backend under Xvfb, driven by xdotool.
#   bash bench/fonts_rss.sh [BUILD_DIR]      (QW_RSS_RUNS=N for more runs; default 3)
# Idle: the sample magazine, 3 s after its first frame. Then the same magazine copied with two
# more ASCII categories, first in the menu: "0 latin", twelve plain ASCII names, and "1 names",
# twelve names in Latin-1, Cyrillic, Greek, Vietnamese, Hebrew, Arabic, Japanese and an emoji.
# ASCII and one of them are clicked, and the figure is read once the list shows on the screen
# and 2 s have passed: the Latin list is the same walk without the fallback faces.
# QW_RSS_SHOT=FILE keeps a screenshot of the last mixed-script list.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${QW_RSS_RUNS:-3}
for tool in Xvfb xdotool import; do
    command -v $tool >/dev/null || { echo "fonts_rss: $tool is missing" >&2; exit 2; }
done
cmake --build "$build" --target quartzwell sample-magazine >/dev/null || exit 1

source "$(dirname "$0")/own-xvfb.sh"
own_xvfb fonts-rss

# The magazine with the names: the program reads the folder its executable lies in.
mag=$work/names
mkdir -p "$mag"
cp "$build/bin/quartzwell" "$build/bin/quartzwell.png" "$mag/"
cp -r "$build/bin/MAG" "$mag/"
mkdir -p "$mag/MAG/ASCII/0 latin" "$mag/MAG/ASCII/1 names"
for i in $(seq 10 21); do
    echo x >"$mag/MAG/ASCII/0 latin/Track $i - a title.txt"
done
for name in "Café Olé – Überraschung.txt" "Привет, мир.txt" "Ελληνικά.png" "Tiếng Việt.png" \
    "שלום עולם.txt" "العربية.png" "日本語のファイル.png" "😀 party.txt" \
    "Ελληνικά και English.txt" "عربي + English.txt" "ファイル名 - 曲.txt" "Straße Ärger Øre.txt"; do
    echo x >"$mag/MAG/ASCII/1 names/$name"
done

hwm() { awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status"; }
click() { # point at a spot (the words light under the pointer), then click
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool mousemove "$(($1 + 1))" "$2" click 1
}
# Light pixels in the file list's rectangle of the screen.
list_pixels() {
    import -window root -crop 115x156+868+194 -depth 8 txt:- 2>/dev/null |
        awk -F'[(),]' 'NR > 1 && $2 > 150 && $3 > 150 && $4 > 150 {n++} END {print n + 0}'
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# The magazine with the names, ASCII opened and the category on menu row $1 listed; sets
# $peak to the peak resident memory and leaves the program running.
show_list() {
    start_magazine "$mag" || exit 1
    sleep 1
    click 300 166 # ASCII
    sleep 0.5
    click 200 $((200 + 32 * $1))
    local shown=0
    for _ in $(seq 100); do
        [ "$(list_pixels)" -gt 100 ] && { shown=1; break; }
        sleep 0.1
    done
    [ $shown = 1 ] || { echo "fonts_rss: the list never showed" >&2; exit 1; }
    sleep 2
    peak=$(hwm)
}

idle=() latin=() names=()
for run in $(seq "$runs"); do
    start_magazine "$build/bin" || exit 1
    sleep 3
    idle+=($(hwm))
    stop_magazine

    show_list 0
    latin+=("$peak")
    stop_magazine

    show_list 1
    names+=("$peak")
    faces=$(awk '{print $6}' "/proc/$pid/maps" | grep -E '\.(ttf|ttc|otf)$' | sort -u | xargs -n1 basename | tr '\n' ' ')
    [ -n "${QW_RSS_SHOT:-}" ] && import -window root "$QW_RSS_SHOT"
    stop_magazine
done
mi=$(median "${idle[@]}")
ml=$(median "${latin[@]}")
mn=$(median "${names[@]}")
echo "peak resident memory (VmHWM), median of $runs runs:"
echo "  idle sample magazine:                $mi MB (runs: ${idle[*]})"
echo "  ASCII list of twelve Latin names:    $ml MB (runs: ${latin[*]})"
echo "  ASCII list of twelve mixed scripts:  $mn MB (runs: ${names[*]})"
echo "  font files mapped with the mixed list: $faces"
awk -v a="$mi" -v l="$ml" -v b="$mn" 'BEGIN { printf "  mixed list vs idle: %+.1f MB; vs the Latin list: %+.1f MB\n", b - a, b - l }'
