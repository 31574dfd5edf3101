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
source "$(dirname "$0")/own-xvfb.sh"
bench_args 11 "$@"
if [ -z "${QW_BENCH_NAMESPACE:-}" ]; then
    # The system's mounts live in a mount namespace of this run's own.
    [ "$(id -u)" -eq 0 ] || { echo "startup_portable: needs root (chroot, mounts)" >&2; exit 2; }
    need_tools Xvfb unshare chroot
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
own_xvfb startup-portable
trap 'own_xvfb_cleanup; rm -rf "$inside"' EXIT
export QW_TRACE_STARTUP=1 HOME=$home

built() { cd "$build/bin" && echo "${EPOCHREALTIME/./}" >"$work/t0" && exec ./quartzwell; }

packed=() packed_cpu=() plain=() plain_cpu=()
for run in $(seq "$runs"); do
    first_frame_into packed "$inside/t0" chroot "$system" /bin/bash -c \
        "cd $home/quartzwell-sample && echo \"\${EPOCHREALTIME/./}\" >$home/t0 && exec ./quartzwell" || exit 1
    first_frame_into plain "$work/t0" built || exit 1
done
p=$(median "${packed[@]}") b=$(median "${plain[@]}")
echo "packed_ms $p (Debian 13 system; runs: ${packed[*]}; CPU to first frame: $(median "${packed_cpu[@]}") ms)"
echo "built_ms $b (this machine; runs: ${plain[*]}; CPU to first frame: $(median "${plain_cpu[@]}") ms)"
echo "ratio $(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.2f", p / b }') (budget 1.2)"
