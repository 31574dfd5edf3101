#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for a fixed time on its seed corpus: the public test files in
# ../shared/corpus when present, the project's fixtures and the generated sample magazine.
#   bash fuzz/run-all.sh [seconds per target, default 25] [target name...]
# Fails when a target crashes, leaks, times out or runs out of memory; the input that did it is
# left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-25}
shift || true
build=build-fuzz
corpus=../shared/corpus

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DQW_FUZZ=ON -DQW_BENCH=OFF -DQW_WERROR=ON >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in fuzz/*.cpp; do
        targets+=("$(basename "$src" .cpp)")
    done
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

# Copies the files under the given roots whose names match the patterns into one seed folder
# (libFuzzer takes folders, and the roots hold other kinds of files too).
gather() { # gather <folder> <patterns, e.g. "*.png *.jpg"> <roots...>
    local out=$1 patterns=$2
    shift 2
    local find_args=() p pattern_list
    read -ra pattern_list <<<"$patterns" # no globbing of the patterns themselves
    for p in "${pattern_list[@]}"; do
        find_args+=(-o -iname "$p")
    done
    for root in "$@"; do
        [ -d "$root" ] || continue
        find "$root" -type f \( -false "${find_args[@]}" \) -size -1024k -exec cp --backup=numbered -t "$out" {} +
    done
}

seeds_for() { # seeds_for <target> <folder>
    local out=$2
    local pictures=("$corpus/pictures" tests src/assets build/bin/MAG)
    local music=("$corpus/music" tests/audio/fixtures build/bin/MAG/MUSIC)
    case $1 in
    picture_png) gather "$out" "*.png" "${pictures[@]}" ;;
    picture_jpeg) gather "$out" "*.jpg *.jpeg" "${pictures[@]}" ;;
    picture_bmp) gather "$out" "*.bmp" "${pictures[@]}" ;;
    picture_ico) gather "$out" "*.ico *.cur" "${pictures[@]}" ;;
    picture_wmf) gather "$out" "*.wmf" "${pictures[@]}" ;;
    picture_emf) gather "$out" "*.emf" "${pictures[@]}" ;;
    png_image_data) ;; # seeds of its own only
    picture_file) gather "$out" "*.png *.jpg *.jpeg *.bmp *.ico *.wmf *.emf" "${pictures[@]}" ;;
    audio_mp3 | id3v1_title) gather "$out" "*.mp3" "${music[@]}" ;;
    audio_module) gather "$out" "*" "$corpus/music/modules" tests/audio/fixtures/regressions build/bin/MAG/MUSIC ;;
    esac
    gather "$out" "*" "fuzz/seeds/$1"
}

mkdir -p "$build/artifacts"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" # as the sanitized tests
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" # undefined behaviour is a fault too
failed=()
for target in "${targets[@]}"; do
    seeds="$build/seeds/$target"
    work="$build/corpus/$target" # what the run adds; kept between runs on this machine
    rm -rf "$seeds"
    mkdir -p "$seeds" "$work"
    seeds_for "$target" "$seeds"
    echo "== fuzz_$target: $seconds s on $(find "$seeds" -type f | wc -l) seed files"
    # No input may make one allocation over 1 GB: the largest picture allowed is 256 MB.
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
        -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "$seeds" >"$build/artifacts/$target.log" 2>&1; then
        failed+=("$target")
        tail -n 60 "$build/artifacts/$target.log"
    fi
    grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/artifacts/$target.log" | tail -n 2 || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets failed: ${failed[*]} (inputs and logs in $build/artifacts/)" >&2
    exit 1
fi
echo "All ${#targets[@]} fuzz targets ran $seconds s without a fault."
