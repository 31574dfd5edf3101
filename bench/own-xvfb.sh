# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the benchmark scripts that run the real program: a private 1024x768 Xvfb and a
# work folder, removed at exit together with the program under test ($pid) and a second X
# server a script may start ($rt_xvfb). SDL's dummy sound driver keeps the sound device out.
#   own_xvfb NAME      (keeps $work when the script made it already)
#   start_magazine [DIR], stop_magazine   (the program under test, from its first frame)
#   bench_args RUNS "$@", need_tools TOOL..., first_frame T0 COMMAND...,
#   first_frame_into NAME T0 COMMAND...   (see each)

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# bench_args RUNS [BUILD_DIR] [RUNS]: sets $root (the project), $build (BUILD_DIR, default
# $root/build, as an absolute path) and $runs (the second argument, default the first RUNS).
bench_args() {
    root=$(cd "$(dirname "$0")/.." && pwd)
    build=$(cd "${2:-$root/build}" && pwd)
    runs=${3:-$1}
}

# Exits with status 2, naming the first of the tools that is not installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            { echo "$(basename "$0" .sh): $tool is missing" >&2; exit 2; }
    done
}

own_xvfb_cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$rt_xvfb" ] && kill "$rt_xvfb" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}

# Starts a private Xvfb (screen WIDTHxHEIGHT, default 1024x768, then any further Xvfb options)
# and sets $xvfb and $disp. The
# server picks a free display number itself and writes it once it accepts clients
# (-displayfd), so the program never lands on another server that had the number.
start_xvfb() {
    local number
    number=$(mktemp "${work:-/tmp}/xvfb-display-XXXXXX")
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp "${@:2}" 3>"$number" >/dev/null 2>&1 &
    xvfb=$!
    disp=
    local n
    for _ in $(seq 200); do
        if read -r n <"$number"; then
            disp=:$n
            break
        fi
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$number"
    [ -n "$disp" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; return 1; }
}

own_xvfb() {
    [ -n "${work:-}" ] || work=$(mktemp -d "/tmp/qw-$1-XXXXXX")
    pid=
    rt_xvfb=
    trap own_xvfb_cleanup EXIT
    start_xvfb || exit 1
    export DISPLAY=$disp SDL_AUDIODRIVER=dummy
}

# Starts the magazine in DIR (default: $build/bin) and waits for its first presented frame; sets
# $pid. Without a frame it prints what the program said and fails.
start_magazine() {
    local trace=$work/trace.$RANDOM
    (cd "${1:-$build/bin}" && QW_TRACE_STARTUP=1 exec ./quartzwell) >/dev/null 2>"$trace" &
    pid=$!
    for _ in $(seq 300); do
        grep -q first-frame "$trace" && return 0
        sleep 0.02
    done
    echo "$(basename "$0" .sh): the magazine presented no frame" >&2
    cat "$trace" >&2
    return 1
}
stop_magazine() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}

# first_frame T0 COMMAND... -> "ms cpu_ms" of one start of COMMAND under QW_TRACE_STARTUP=1:
# from the clock COMMAND writes into the file T0 just before its exec (${EPOCHREALTIME/./}) to
# the first presented frame, the display mode switch excluded, and the CPU it used to that frame.
first_frame() {
    local t0=$1 err=$work/err.$RANDOM line
    shift
    "$@" 2>"$err" &
    pid=$!
    for _ in $(seq 500); do grep -q first-frame "$err" && break; sleep 0.01; done
    line=$(grep first-frame "$err")
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    pid=
    [ -n "$line" ] ||
        { echo "$(basename "$0" .sh): $* presented no frame" >&2; cat "$err" >&2; return 1; }
    echo "$line" | awk -v t="$(($(cat "$t0") * 1000))" \
        '{ printf "%.1f %.1f\n", ($2 - t - $4) / 1e6, $6 / 1e6 }'
    # Let the X server settle between starts.
    sleep 0.3
}

# first_frame_into NAME T0 COMMAND...: one first_frame, its figures appended to the arrays NAME
# (ms) and NAME_cpu; fails where no frame came.
first_frame_into() {
    local -n into_ms=$1 into_cpu=${1}_cpu
    local got
    got=$(first_frame "${@:2}") || return 1
    into_ms+=("${got% *}") into_cpu+=("${got#* }")
}
