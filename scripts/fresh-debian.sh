#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Proves that the README's two commands work on a fresh Debian: makes a minimal Debian system
# of the given release (debootstrap's minbase: nothing but apt and the essential packages),
# clones this checkout's HEAD into it and runs, as root there,
#   bash scripts/qw.sh run     on an X server, until its first frame is up, then a click on
#                              the exit spot ends it (the command must exit 0)
#   bash scripts/qw.sh test    every stage
# and prints how long each took. Nothing is installed in the new system beforehand: what the
# commands need, they install themselves.
#
# Usage: bash scripts/fresh-debian.sh [--keep] [--refresh] [--bench] bookworm|trixie
#   --keep      leave the system in place afterwards (its folder is printed)
#   --bench     then run every benchmark once, briefly, in the same system (to show that what
#               they open is there, not to measure: the figures are not reported)
#   --refresh   make the cached base system again (otherwise it is reused)
# Run as root on a Debian host. The base system is made once and kept as a tarball in
# /var/cache/quartzwell/fresh-debian/; each run unpacks a clean copy of it into a scratch
# folder under /var/tmp (about 10 GB once the test command has built everything), so earlier
# runs leave nothing behind. Uncommitted changes are not part of the proof: commit first.
#
# The X server is the host's Xvfb, reached through its abstract socket, as a reader's desktop
# provides a display; the new system gets no X server of its own before `run`. It has no sound
# device either, so `run` uses SDL's silent driver there. CMAKE_BUILD_PARALLEL_LEVEL, when set,
# is passed on (the commands' own builds otherwise use every core).
set -euo pipefail

# The whole script is one function, read in full before it runs: editing the file while a proof
# runs (it takes a while) cannot change what that proof does.
main() {
    keep=0 refresh=0 bench=0
    while [ $# -gt 0 ]; do
        case "$1" in
        --keep) keep=1 ;;
        --refresh) refresh=1 ;;
        --bench) bench=1 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) break ;;
        esac
        shift
    done
    release=${1:-}
    case "$release" in
    bookworm | trixie) ;;
    *)
        echo "usage: bash scripts/fresh-debian.sh [--keep] [--refresh] [--bench] bookworm|trixie" >&2
        exit 2
        ;;
    esac
    [ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot need it)" >&2; exit 2; }

    repo=$(cd "$(dirname "$0")/.." && pwd)
    mirror=http://deb.debian.org/debian
    head=$(git -C "$repo" rev-parse HEAD)
    if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
        echo "note: uncommitted changes in $repo are not part of the proof (HEAD $head is)" >&2
    fi

    # What the host needs to make and drive the system.
    host_packages=(debootstrap git xvfb xdotool)
    missing=()
    for p in "${host_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi

    # The base system, made once per release (keyed by release, variant and mirror).
    cache=/var/cache/quartzwell/fresh-debian
    base=$cache/$release-minbase-$(printf %s "$mirror" | md5sum | cut -c1-8).tar
    mkdir -p "$cache"
    if [ $refresh -eq 1 ] || [ ! -s "$base" ]; then
        echo "== making the base $release system (debootstrap --variant=minbase) =="
        tmp=$(mktemp -d /var/tmp/qw-debootstrap.XXXXXX)
        debootstrap --variant=minbase "$release" "$tmp" "$mirror" >"$tmp.log" 2>&1 ||
            { tail -n 30 "$tmp.log"; rm -rf "$tmp" "$tmp.log"; exit 1; }
        tar -C "$tmp" --numeric-owner -cf "$base.part" .
        mv "$base.part" "$base"
        rm -rf "$tmp" "$tmp.log"
    fi

    work=$(mktemp -d /var/tmp/qw-fresh-$release.XXXXXX)
    root=$work/root
    chmod 755 "$work" # apt's unprivileged downloader must reach the system's folders
    # The commands' output is kept after the system is gone.
    logs=/var/tmp/qw-fresh-$release-$(date +%Y%m%d-%H%M%S)
    echo "logs: $logs.run.log, $logs.test.log"
    mounts=()
    xvfb_pid=
    cleanup() {
        local i
        [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
        for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
            umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
        done
        if [ $keep -eq 1 ]; then
            echo "the system is kept in $root"
        else
            # Only once nothing is mounted inside any more.
            if ! grep -q " $root[/ ]" /proc/mounts; then rm -rf "$work"; fi
        fi
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM

    mkdir -p "$root"
    tar -C "$root" --numeric-owner -xf "$base"
    bind() { # bind <host path> <path in the system>
        mkdir -p "$root$2"
        mount --bind "$1" "$root$2"
        mounts+=("$root$2")
    }
    # The system's root is a mount point, as on a machine of its own: unshare --mount (the
    # portable program's tests) makes it private.
    mount --bind "$root" "$root" && mounts+=("$root")
    mount -t proc proc "$root/proc" && mounts+=("$root/proc")
    bind /sys /sys
    bind /dev /dev
    bind /dev/pts /dev/pts
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" && mounts+=("$root/dev/shm")
    # /tmp stays the system's own (a fresh folder): the host's lock files and sockets stay out.
    chmod 1777 "$root/tmp"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # Packages installed here must not start services (a sound server, a message bus).
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"

    git clone -q "$repo" "$root/root/quartzwell"
    git -C "$root/root/quartzwell" checkout -q --detach "$head"
    echo "== $release: $(cat "$root/etc/debian_version"), project at $(git -C "$repo" log -1 --format='%h %s' "$head" | cut -c1-72)"

    in_system() { # in_system <command line>: as root in the new system, in the project's folder
        local env=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
            TERM="${TERM:-dumb}" LANG=C.UTF-8)
        [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] &&
            env+=(CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL")
        chroot "$root" /usr/bin/env -i "${env[@]}" "${extra_env[@]}" \
            /bin/bash -c "cd /root/quartzwell && $1"
    }
    took() { # took <seconds>
        printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
    }

    # --- run ---
    fd=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.1; done
    display=:$(head -n 1 "$fd")
    rm -f "$fd"
    [ "$display" != : ] || { cat "$work/xvfb.log"; exit 1; }

    echo "== $release: bash scripts/qw.sh run (on $display) =="
    log=$logs.run.log
    extra_env=(DISPLAY="$display" SDL_AUDIODRIVER=dummy QW_TRACE_STARTUP=1)
    start=$(date +%s)
    in_system "bash scripts/qw.sh run" >"$log" 2>&1 &
    run_pid=$!
    extra_env=()
    shown=0
    while kill -0 "$run_pid" 2>/dev/null; do
        if grep -q "first-frame" "$log"; then
            shown=1
            break
        fi
        sleep 1
    done
    run_secs=$(($(date +%s) - start))
    status=0
    if [ $shown -eq 1 ]; then
        echo "first frame up after $(took $run_secs); clicking the exit spot"
        # The program fills the 1024x768 screen; the white bird at the lower left ends it.
        DISPLAY=$display xdotool mousemove 248 710 sleep 0.3 click 1
        for _ in $(seq 30); do kill -0 "$run_pid" 2>/dev/null || break; sleep 1; done
        if kill -0 "$run_pid" 2>/dev/null; then
            echo "the program did not end on the exit spot" >&2
            kill "$run_pid"
        fi
    fi
    wait "$run_pid" || status=$?
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    if [ $shown -eq 0 ] || [ $status -ne 0 ]; then
        tail -n 40 "$log"
        echo "== $release: run FAILED (exit code $status, first frame shown: $shown) ==" >&2
        exit 1
    fi
    echo "== $release: run passed: $(took $run_secs) until the first frame, exit code 0 =="

    # --- test ---
    echo "== $release: bash scripts/qw.sh test =="
    extra_env=()
    start=$(date +%s)
    status=0
    in_system "bash scripts/qw.sh test" 2>&1 | tee "$logs.test.log" || status=$?
    test_secs=$(($(date +%s) - start))
    summary="== $release, $(nproc) cores: run $(took $run_secs) (until the first frame), test $(took $test_secs) (exit code $status) =="

    # --- benchmarks, each once and briefly ---
    if [ $bench -eq 1 ]; then
        echo "== $release: every benchmark once =="
        benches=(
            "bash bench/perf-table.sh build"
            "bash bench/checker.sh build"
            "bash bench/idle_toolkit.sh build"
            "bash bench/startup.sh build"
            "bash bench/startup_vs_sdl.sh build 3"
            "bash bench/startup_tall_page.sh build 2000 3"
            "bash bench/unplayable_music.sh build"
            "bash bench/fonts_rss.sh build"
            "bash bench/reader_archive.sh build"
            "bash bench/cpu_usage.sh 1 0 sleep 3"
            "python3 bench/device_loss.py build 1"
            "bash -c 'source bench/own-xvfb.sh && own_xvfb sdl-present && build/bench/bench_sdl_present'"
            "bash -c 'source bench/own-xvfb.sh && own_xvfb hover && build/bench/bench_hover_present 3'"
        )
        for b in "$root"/root/quartzwell/build/bench/bench_*; do
            [ -f "$b" ] && [ -x "$b" ] || continue
            b=${b#"$root"/root/quartzwell/}
            case "$b" in
            */bench_sdl_present | */bench_hover_present) ;; # on a display, above
            */bench_picture_stepping) benches+=("$b 16") ;;
            *) benches+=("$b --benchmark_min_time=0.05") ;;
            esac
        done
        failed_benches=()
        for b in "${benches[@]}"; do
            echo "-- $b"
            in_system "QW_PERF_RUNS=1 QW_RSS_RUNS=1 timeout 1800 $b" >"$logs.bench.log.part" 2>&1 ||
                { failed_benches+=("$b"); tail -n 15 "$logs.bench.log.part"; }
            cat "$logs.bench.log.part" >>"$logs.bench.log"
        done
        rm -f "$logs.bench.log.part"
        echo "benchmark output: $logs.bench.log"
        if [ ${#failed_benches[@]} -gt 0 ]; then
            printf '   failed: %s\n' "${failed_benches[@]}"
            [ $status -ne 0 ] || status=1
        fi
    fi
    echo
    echo "$summary"
    exit $status
}

main "$@"
