#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One entry point for setting up, building, running and testing Quartzwell on Debian 12 or 13.
#   bash scripts/qw.sh run    install what is missing, build, lay out the sample magazine, start
#   bash scripts/qw.sh windows  install what is missing, cross-build the Windows libraries (once),
#                             then quartzwell.exe with its DLLs and the sample in build-win64/bin/
#   bash scripts/qw.sh test   install what is missing, build, run every test (also sanitized,
#                             real-display tests included), then each fuzz target for a short
#                             while; every stage runs, and the command fails if any stage did
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian 12 by default; Debian 13 names its clang runtime (sanitizers, libFuzzer) after clang 19.
clang_rt=libclang-rt-14-dev
if [ -r /etc/os-release ] && grep -q '^VERSION_CODENAME=trixie$' /etc/os-release; then
    clang_rt=libclang-rt-19-dev
fi
PACKAGES=(build-essential cmake ninja-build pkg-config clang "$clang_rt"
  libsdl2-dev libpulse-dev libopenmpt-dev libmpg123-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libicu-dev
  libfreetype-dev libuemf-dev libcairo2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libharfbuzz-dev libfontconfig-dev fontconfig fonts-noto-core fonts-noto-cjk
  fonts-wine fonts-dejavu-core fonts-dejavu-extra lame python3 python3-pil python3-numpy
  file lintian appstream desktop-file-utils patchelf icu-devtools debootstrap time bc
  xvfb xauth xdotool x11-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils openbox weston xwayland sway grim mutter dbus-daemon
  pulseaudio pulseaudio-utils openmpt123 mpg123 feh
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 zip unzip)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

build() { # build <dir> [cmake options...] [--target <target>]
    local dir=$1 options=() target=()
    shift
    while [ $# -gt 0 ]; do
        if [ "$1" = --target ]; then
            target=(--target "$2")
            shift 2
        else
            options+=("$1")
            shift
        fi
    done
    cmake -S . -B "$dir" -G Ninja -DQW_WERROR=ON "${options[@]}" >/dev/null &&
        cmake --build "$dir" "${target[@]}"
}

# Runs one stage of the test command in a subshell that stops at its first failing command,
# and notes the failure; the later stages run all the same.
failed=()
stage() { # stage <title> <command...>
    local title=$1 status
    shift
    echo "== $title =="
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        failed+=("$title")
        echo "== FAILED: $title (exit code $status) =="
    fi
}

test_normal() {
    # The Windows edition's cases run in a stage of their own, against a Windows build of the
    # same sources: here they skip.
    build build -DQW_WIN64_BUILD=
    cd build
    ctest --output-on-failure -j2
}
test_sanitized() {
    build build-asan -DQW_SANITIZE=ON -DQW_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    cd build-asan
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
        ctest --output-on-failure -j2
}
# The Windows edition under Wine: built as `qw.sh windows` builds it, then its cases run from
# the Linux build, whose headless screens judge what the .exe draws.
test_windows() {
    # The library script builds from Debian 12's source packages; newer releases ship sources
    # it does not know how to build yet (libdeflate 1.23 builds with CMake only).
    if ! grep -q '^VERSION_CODENAME=bookworm$' /etc/os-release 2>/dev/null; then
        echo "skipped: the Windows edition is built on Debian 12 (bookworm), not on this system"
        return 0
    fi
    build_windows
    # The checker's tests for Windows, which `windows` leaves out (Wine.checker-tests), and the
    # folder lists' order for Wine.name-order.
    cmake --build build-win64 --target qw_tests_checker qw_name_order
    build build -DQW_WIN64_BUILD="$PWD/build-win64"
    cd build
    ctest --output-on-failure -R '^Wine\.'
}
test_package() {
    bash packaging/check-package.sh build
}
test_tsan() {
    build build-tsan -DQW_TSAN=ON -DQW_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        --target qw_tests_audio
    run_tsan build-tsan/tests/qw_tests_audio
    # Pages whose lower rows are coded on a thread of their own while the top ones are read.
    build build-tsan -DQW_TSAN=ON -DQW_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        --target qw_tests_pictures
    run_tsan build-tsan/tests/qw_tests_pictures --gtest_filter='PageDecode*:PicturePrefetch*'
}

# ThreadSanitizer needs a memory layout that some kernels' address randomisation breaks; then
# the run is repeated without randomisation, and skipped only where even that is refused.
run_tsan() { # run_tsan <test program> [its arguments...]
    local log
    log=$(mktemp)
    if TSAN_OPTIONS=halt_on_error=1 "$@" >"$log" 2>&1; then
        tail -n 3 "$log"
        return 0
    fi
    if grep -q "unexpected memory mapping" "$log"; then
        if setarch "$(uname -m)" -R true 2>/dev/null; then
            TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R "$@"
            return
        fi
        echo "ThreadSanitizer cannot run on this kernel here; skipped"
        return 0
    fi
    cat "$log"
    return 1
}

# The Windows edition: the libraries cross-built from Debian's sources (kept outside the work
# tree and reused while their sources are the same), then the programs and the sample beside
# them in build-win64/bin/. The build runs the asset packer of a native build.
build_windows() {
    local prefix
    prefix=$(bash scripts/windows-libs.sh | tail -n 1)
    build build --target qw_asset_pack
    build build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DQW_WIN64_PREFIX="$prefix" -DQW_HOST_ASSET_PACK="$PWD/build/src/assets/qw_asset_pack"
}

case "${1:-}" in
windows)
    install_missing
    build_windows
    echo "The Windows edition is in build-win64/bin/: copy the folder to Windows and start"
    echo "quartzwell.exe, or run it here with: wine build-win64/bin/quartzwell.exe"
    ;;
run)
    install_missing
    # Only what it runs: the program and the sample magazine (the tests build the rest).
    build build --target quartzwell
    cmake --build build --target sample-magazine
    cd build/bin && exec ./quartzwell
    ;;
test)
    install_missing
    # Each ctest run includes the real-display tests (tests/display/) on its build.
    stage "Tests" test_normal
    stage "The Windows edition under Wine (cross-built, on real X servers)" test_windows
    stage "Debian package: built, unpacked, listed and validated" test_package
    stage "Tests again under AddressSanitizer and UndefinedBehaviorSanitizer" test_sanitized
    stage "Audio and page tests under ThreadSanitizer (the device thread, pages coded in the background)" test_tsan
    stage "Fuzz targets, 25 s each on their seed files" bash fuzz/run-all.sh 25
    if [ ${#failed[@]} -gt 0 ]; then
        printf '== Failed stages:\n' >&2
        printf '   %s\n' "${failed[@]}" >&2
        exit 1
    fi
    echo "== Every stage passed =="
    ;;
*)
    echo "usage: bash scripts/qw.sh run|windows|test" >&2
    exit 2
    ;;
esac
