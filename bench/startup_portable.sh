#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up of the packed program in a minimal Debian 13 system against the program as built
# and run on this machine (Debian 12), side by side under one Xvfb of this machine: process
# start (the clock read just before the exec) to the first presented frame, the display mode
# switch excluded; both run RUNS times, interleaved; medians and their ratio. The packed one is
# the sample's reader's archive (cmake --build BUILD_DIR --target sample-archive) unpacked in
# the system that tests/portable/make-chroot.sh makes (as root, once per machine).
#   bash bench/startup_portable.sh [BUILD_DIR] [RUNS]
# Prints: packed_ms, built_ms, ratio, with every run, and the CPU each used to its frame.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-11}
if [ -z "${QW_BENCH_NAMESPACE:-}" ]; then
    # The system's mounts live in a mount namespace of this run's own.
    [ "$(id -u)" -eq 0 ] || { echo "startup_portable: needs root (chroot, mounts)" >&2; exit 2; }
    for tool in Xvfb unshare chroot; do
        command -v $tool >/dev/null || { echo "startup_portable: $tool is missing" >&2; exit 2; }
    done
    cmake --build "$build" --target sample-archive >/dev/null || exit 1
    system=$(bash "$root/tests/portable/make-chroot.sh" trixie) || exit 1
    QW_BENCH_NAMESPACE=1 QW_BENCH_SYSTEM=$system exec unshare --mount --propagation private \
        bash "$0" "$build" "$runs"
fi
system=$QW_BENCH_SYSTEM
mount -t proc proc "$system/proc" && mount --bind /dev "$system/dev" &&
    mkdir -p "$system/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$system/tmp/.X11-unix" || exit 1
inside=$(mktemp -d "$system/tmp/qw-startup-XXXXXX")
home=/${inside#"$system"/}
chroot "$system" tar -xzf - -C "$home" <"$build/quartzwell-sample.tar.gz" || exit 1
source "$(dirname "$0")/own-xvfb.sh"
own_xvfb startup-portable
trap 'own_xvfb_cleanup; rm -rf "$inside"' EXIT
export QW_TRACE_STARTUP=1 HOME=$home

# first_frame -> "ms cpu_ms" of one start of what the arguments run; $t0 is the file the
# command writes its start time into.
first_frame() {
    local err=$work/err.$RANDOM line
    "$@" 2>"$err" &
    pid=$!
    for _ in $(seq 500); do grep -q first-frame "$err" && break; sleep 0.01; done
    line=$(grep first-frame "$err")
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    pid=
    [ -n "$line" ] || { echo "startup_portable: $* presented no frame" >&2; cat "$err" >&2; return 1; }
    echo "$line" | awk -v t="$(($(cat "$t0") * 1000))" \
        '{ printf "%.1f %.1f\n", ($2 - t - $4) / 1e6, $6 / 1e6 }'
    sleep 0.3
}
built() { cd "$build/bin" && echo "${EPOCHREALTIME/./}" >"$t0" && exec ./quartzwell; }

packed=() packed_cpu=() plain=() plain_cpu=()
for run in $(seq "$runs"); do
    t0=$inside/t0
    read -r ms cpu <<<"$(first_frame chroot "$system" /bin/bash -c \
        "cd $home/quartzwell-sample && echo \"\${EPOCHREALTIME/./}\" >$home/t0 && exec ./quartzwell")" || exit 1
    packed+=("$ms") packed_cpu+=("$cpu")
    t0=$work/t0
    read -r ms cpu <<<"$(first_frame built)" || exit 1
    plain+=("$ms") plain_cpu+=("$cpu")
done
p=$(median "${packed[@]}") b=$(median "${plain[@]}")
echo "packed_ms $p (Debian 13 system; runs: ${packed[*]}; CPU to first frame: $(median "${packed_cpu[@]}") ms)"
echo "built_ms $b (this machine; runs: ${plain[*]}; CPU to first frame: $(median "${plain_cpu[@]}") ms)"
echo "ratio $(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.2f", p / b }') (budget 1.2)"
