# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the benchmark scripts that run the real program: a private 1024x768 Xvfb and a
# work folder, removed at exit together with the program under test ($pid) and a second X
# server a script may start ($rt_xvfb). SDL's dummy sound driver keeps the sound device out.
#   own_xvfb NAME      (keeps $work when the script made it already)
#   start_magazine [DIR], stop_magazine   (the program under test, from its first frame)

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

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
