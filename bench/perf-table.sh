#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The whole program's performance against its budgets, as one table:
#   bash bench/perf-table.sh [BUILD_DIR]            (default: build, configured when missing)
# Builds what it needs, starts its own Xvfb, runs the real program on the SDL backend with
# SDL's dummy sound driver, drives it with xdotool, runs the headless benchmarks, and prints
# figure | budget | measured | verdict. Every figure is a median of several runs (QW_PERF_RUNS,
# default 3, for the CPU windows; 7 starts; 5 benchmark repetitions); ratios are measured side
# by side in one process, the two sides interleaved. CPU figures are the process's own CPU time
# (utime + stime of all its threads, from /proc/<pid>/stat) over the stated window. Takes about
# ten minutes; the load average is printed with the table, since the machine may be shared.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${QW_PERF_RUNS:-3}
for tool in Xvfb xdotool cmake flock; do
    command -v $tool >/dev/null || { echo "perf-table: $tool is missing (bash scripts/qw.sh test installs it)" >&2; exit 2; }
done
python=$(command -v python3 || echo /usr/bin/python3)

# --- build -------------------------------------------------------------------------------
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DQW_WERROR=ON -DQW_BENCH=ON >/dev/null || exit 1
fi
build=$(cd "$build" && pwd)
# One build at a time in a shared tree.
flock /tmp/qw-build.lock cmake --build "$build" --target quartzwell sample-magazine \
    bench_hover_present bench_viewers_scroll bench_pictures_load bench_folder_scan bench_picture_stepping >/dev/null ||
    { echo "perf-table: the build failed" >&2; exit 1; }

source "$(dirname "$0")/own-xvfb.sh"
own_xvfb perf

# --- helpers -----------------------------------------------------------------------------
now_ns() { date +%s%N; }

# CPU of the magazine over the next $1 seconds, percent of one core.
cpu_over() {
    local a b t0 t1
    a=$(ticks "$pid"); t0=$(now_ns)
    sleep "$1"
    b=$(ticks "$pid"); t1=$(now_ns)
    awk -v a="$a" -v b="$b" -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * (b - a) / hz / (ns / 1e9) }'
}
# Point at a word or button (it lights under the pointer), then click it.
click_at() {
    xdotool mousemove "$1" "$2"; sleep 0.1
    xdotool mousemove "$(($1 + 1))" "$2"; sleep 0.1
    xdotool click 1; sleep "${3:-0.3}"
}

# Opens every category of ASCII, HIRES and MUSIC and every file in it that the section shows
# (PNG pages, pictures with their full-screen view, tracks), then INFO. Files whose names say
# they are broken are left out: their message box would take the clicks that follow.
visit_every_section() {
    local word section category c line name
    for word in "300 166 ASCII" "440 166 HIRES" "375 166 MUSIC"; do
        set -- $word
        section=$3
        c=0
        while IFS= read -r category; do
            click_at "$1" "$2" 0.5               # the section word: its menu, over any picture
            click_at 200 $((200 + 32 * c)) 0.3 # the category's row in the menu
            line=0
            while IFS= read -r name; do
                if [ $line -lt 12 ] && [[ $name != broken* ]] &&
                    { [ $section != ASCII ] || [[ ${name,,} == *.png ]]; }; then
                    click_at 880 $((199 + 13 * line)) 0.6
                    if [ $section = HIRES ]; then
                        click_at 512 388 0.6 # full screen
                        click_at 512 388 0.4 # and back
                    fi
                fi
                line=$((line + 1))
            done < <(ls "$build/bin/MAG/$section/$category" | LC_ALL=C sort -f)
            c=$((c + 1))
        done < <(ls "$build/bin/MAG/$section" | LC_ALL=C sort -f)
    done
    click_at 500 166 1 # INFO
}

bench_json() { # bench_json PROGRAM FILTER -> JSON file path
    local out=$work/$(basename "$1").$RANDOM.json
    "$1" --benchmark_filter="$2" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_format=json >"$out" 2>/dev/null
    echo "$out"
}
json_median() { # json_median FILE NAME FIELD
    "$python" -c '
import json, re, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name = re.sub(r"/repeats:\d+$", "", b.get("run_name", ""))
    if name == sys.argv[2] and b.get("aggregate_name") == "median":
        print(b[sys.argv[3]]); break' "$@"
}

# QW_PERF_ONLY="1 8" measures only those rows of the table.
want() { [ -z "${QW_PERF_ONLY:-}" ] || [[ " $QW_PERF_ONLY " == *" $1 "* ]]; }

declare -a rows
row() { rows+=("$1|$2|$3|$4"); }
verdict() { awk -v m="$1" -v b="$2" 'BEGIN { print (m <= b) ? "met" : "MISSED" }'; }

# --- 1. process start to first presented frame, against a minimal SDL program -----------
if want 1; then
    bash "$root/bench/startup_vs_sdl.sh" "$build" 7 >"$work/startup" 2>&1
    p=$(awk '/^program_ms/ {print $2}' "$work/startup")
    m=$(awk '/^minimal_sdl_ms/ {print $2}' "$work/startup")
    r=$(awk '/^ratio/ {print $2}' "$work/startup")
    if [ -n "$r" ]; then
        row "process start to first presented frame, sample magazine (excl. mode switch), vs a minimal SDL program opening the same window surface (7 starts each, interleaved)" \
            "<= 1.3x" "$p ms vs $m ms = ${r}x (program runs: $(sed -n 's/^program_ms [^(]*(runs: \([^;]*\).*/\1/p' "$work/startup"); minimal runs: $(sed -n 's/^minimal_sdl_ms [^(]*(runs: \([^;]*\).*/\1/p' "$work/startup"))" "$(verdict "$r" 1.3)"
    else
        row "first frame vs a minimal SDL program" "<= 1.3x" "not measured: $(tr '\n' ' ' <"$work/startup")" "MISSED"
    fi
fi

# --- 2. music playing, no input, 30 s ----------------------------------------------------
if want 2; then
    music=()
    for run in $(seq "$runs"); do
        start_magazine || exit 1
        xdotool mousemove 1000 20
        sleep 3
        music+=($(cpu_over 30))
        stop_magazine
    done
    m=$(median "${music[@]}")
    row "CPU with music playing and no input, 30 s" "<= 2% of one core" "$m% (runs: ${music[*]})" "$(verdict "$m" 2)"
fi

# --- 3. page thumb held still (10 ms timer), 10 s ----------------------------------------
if want 3; then
    held=()
    for run in $(seq "$runs"); do
        start_magazine || exit 1
        xdotool mousemove 856 192; sleep 0.3
        xdotool mousedown 1; sleep 1
        held+=($(cpu_over 10))
        xdotool mouseup 1
        stop_magazine
    done
    m=$(median "${held[@]}")
    row "CPU while a thumb is held still (10 ms timer), 10 s" "<= 3% of one core" "$m% (runs: ${held[*]})" "$(verdict "$m" 3)"
fi

# --- 4. pointer sweeping the menu words, 100 moves a second, against the pointer still ------
if want 4; then
    bash "$root/bench/pointer_sweep.sh" "$build" "$runs" >"$work/sweep" 2>&1
    sw=$(awk '/^sweep_cpu_percent/ {print $2}' "$work/sweep")
    st=$(awk '/^still_cpu_percent/ {print $2}' "$work/sweep")
    if [ -n "$sw" ] && [ -n "$st" ]; then
        row "CPU while the pointer sweeps the menu words at 100 moves/s, vs the pointer still (same run, interleaved; percent of one core)" \
            "<= 1% of one core" \
            "$sw% vs $st% = $(awk -v a="$sw" -v b="$st" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else print "no ratio (the still figure is 0)" }') (sweep runs: $(sed -n 's/^sweep_cpu_percent [^(]*(runs: \(.*\))/\1/p' "$work/sweep"); still runs: $(sed -n 's/^still_cpu_percent [^(]*(runs: \(.*\))/\1/p' "$work/sweep"))" \
            "$(verdict "$sw" 1)"
    else
        row "CPU while the pointer sweeps the menu words" "<= 1% of one core" "not measured: $(tr '\n' ' ' <"$work/sweep")" "MISSED"
    fi
fi

# --- 5. one hover change, recomposed and presented, against a full recomposition ----------
if want 5; then
    "$build/bench/bench_hover_present" 9 >"$work/hover" 2>&1
    h=$(awk '/^hover_change_us/ {print $2}' "$work/hover")
    f=$(awk '/^full_recomposition_us/ {print $2}' "$work/hover")
    fp=$(awk '/^full_recomposition_presented_us/ {print $2}' "$work/hover")
    px=$(awk '/^presented_px_per_hover/ {print $2}' "$work/hover")
    hr=$(awk '/^hover_recompose_only_us/ {print $2}' "$work/hover")
    if [ -n "$h" ] && [ -n "$f" ]; then
        row "one hover change (light/darken one overlay), recompose + present on the SDL backend" \
            "<= 1/50 of a full recomposition" \
            "$h us vs $f us = 1/$(awk -v h="$h" -v f="$f" 'BEGIN { printf "%.1f", f / h }') ($px px presented; the recomposition alone: $hr us = 1/$(awk -v h="$hr" -v f="$f" 'BEGIN { printf "%.0f", f / h }'); a full recomposition presented whole: $fp us)" \
            "$(awk -v h="$h" -v f="$f" 'BEGIN { print (h * 50 <= f) ? "met" : "MISSED" }')"
    else
        row "one hover change, recompose + present" "<= 1/50 of a full recomposition" "not measured: $(tr '\n' ' ' <"$work/hover")" "MISSED"
    fi
fi

# --- 6. arrow-key scroll of a 681x200,000 page, per Timer1 tick, at its top, middle, end --
if want 6; then
    j=$(bench_json "$build/bench/bench_viewers_scroll" 'BM_Timer1Tick')
    times=() changes=0
    for place in 0 1 2; do
        name="BM_Timer1Tick/top_middle_end:$place"
        t=$(json_median "$j" "$name" cpu_time)
        c=$(json_median "$j" "$name" picture_changes)
        times+=("$(awk -v t="${t:-1e9}" 'BEGIN { printf "%.1f", t }')")
        changes=$(awk -v a="$changes" -v c="${c:-1}" 'BEGIN { print a + c }')
    done
    worst=$(printf '%s\n' "${times[@]}" | sort -g | tail -n 1)
    row "arrow-key scroll of a 681x200,000 page (a real PNG of text), per Timer1 tick at its top, middle and end (headless, with recomposition)" \
        "<= 1 ms, no decode" "${times[0]} / ${times[1]} / ${times[2]} us; pictures decoded: $changes" \
        "$(awk -v t="$worst" -v c="$changes" 'BEGIN { print (t <= 1000 && c == 0) ? "met" : "MISSED" }')"
fi

# --- 7. a 4000x3000 JPEG against a plain libjpeg-turbo decode ----------------------------
if want 7; then
    "$build/bench/bench_pictures_load" --benchmark_filter=Jpeg --benchmark_enable_random_interleaving=true \
        >"$work/jpeg" 2>&1
    line=$(grep 'BM_JpegLoadPictureFile.*against' "$work/jpeg")
    ours=$(echo "$line" | awk '{print $2}') plain=$(echo "$line" | awk '{print $5}')
    if [ -n "$ours" ]; then
        r=$(awk -v o="$ours" -v p="$plain" 'BEGIN { printf "%.2f", o / p }')
        row "opening a HIRES picture, 4000x3000 JPEG, vs a plain libjpeg-turbo decode (CPU)" "<= 1.3x" \
            "$ours ms vs $plain ms = ${r}x" "$(verdict "$r" 1.3)"
    else
        row "opening a 4000x3000 JPEG vs plain libjpeg-turbo" "<= 1.3x" "not measured" "MISSED"
    fi
fi

# --- 8. peak resident memory after visiting every section --------------------------------
if want 8; then
    peaks=()
    for run in $(seq "$runs"); do
        start_magazine || exit 1
        sleep 1
        visit_every_section
        peaks+=($(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status"))
        stop_magazine
    done
    m=$(median "${peaks[@]}")
    row "peak resident memory, sample magazine, after visiting every section" "< 60 MB" \
        "$m MB (runs: ${peaks[*]})" "$(awk -v m="$m" 'BEGIN { print (m < 60) ? "met" : "MISSED" }')"
fi

# --- 9. the playlist scan against a plain readdir walk -----------------------------------
if want 9; then
    j=$(bench_json "$build/bench/bench_folder_scan" 'BM_ScanWith(FolderLists|Readdir/Stat)')
    ours=$(json_median "$j" BM_ScanWithFolderLists cpu_time)
    plain=$(json_median "$j" BM_ScanWithReaddir/Stat cpu_time)
    if [ -n "$ours" ] && [ -n "$plain" ]; then
        r=$(awk -v o="$ours" -v p="$plain" 'BEGIN { printf "%.2f", o / p }')
        row "scan of 100 categories x 100 files at start-up vs a plain readdir + stat walk (CPU)" "<= 3x" \
            "$(awk -v o="$ours" -v p="$plain" 'BEGIN { printf "%.1f ms vs %.1f ms", o, p }') = ${r}x" "$(verdict "$r" 3)"
    else
        row "scan of 100 x 100 files vs a plain readdir walk" "<= 3x" "not measured" "MISSED"
    fi
fi

# --- 10. stepping through 4000x3000 JPEGs with Down -------------------------------------
if want 10; then
    "$build/bench/bench_picture_stepping" 16 >"$work/stepping" 2>&1
    st=$(awk '/^step_prefetched_ms/ {print $3}' "$work/stepping")
    sx=$(awk '/^step_prefetched_ms/ {print $5}' "$work/stepping")
    sd=$(awk '/^step_decoding_itself_ms/ {print $3}' "$work/stepping")
    held=$(sed -n 's/^held_key_steps_per_s //p' "$work/stepping")
    pics=$(awk '/^above_idle_pictures/ {print $2}' "$work/stepping")
    if [ -n "$st" ]; then
        row "Down through 4000x3000 JPEGs (headless, real decoders): a step whose picture was read ahead, key to picture composed, vs a step that decodes itself (same run)" \
            "<= 16 ms" "median $st ms, worst $sx ms vs $sd ms = 1/$(awk -v a="$st" -v b="$sd" 'BEGIN { printf "%.0f", b / a }'); held key at 25 repeats/s: $held" "$(verdict "$sx" 16)"
        row "peak resident memory while stepping, above the viewer idle with one picture shown (same run)" \
            "<= 3 pictures" "$pics pictures ($(sed -n 's/^above_idle_pictures [^(]*(\(.*\))/\1/p' "$work/stepping"))" "$(verdict "$pics" 3)"
    else
        row "picture stepping" "<= 16 ms" "not measured: $(tr '\n' ' ' <"$work/stepping")" "MISSED"
    fi
fi

# --- the table ---------------------------------------------------------------------------
echo
echo "Quartzwell performance, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| figure | budget | measured | verdict |"
echo "| --- | --- | --- | --- |"
for r in "${rows[@]}"; do
    IFS='|' read -r a b c d <<<"$r"
    echo "| $a | $b | $c | $d |"
done
