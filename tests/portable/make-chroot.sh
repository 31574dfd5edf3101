#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A minimal Debian system holding only what every desktop has (glibc, the X11 and Wayland
# client libraries, xkbcommon, libasound and libpulse, fontconfig and FreeType), made once per
# machine with debootstrap and kept in /var/cache/quartzwell/ under a name keyed by its release
# and package list, so that a change of either makes a new one.
#   bash tests/portable/make-chroot.sh RELEASE     prints the system's folder
# Exits 77, saying why, where it cannot be made (not root, no debootstrap, no archive).
set -euo pipefail
release=$1
common=(libx11-6 libx11-xcb1 libxext6 libxrender1 libxcursor1 libxi6 libxfixes3 libxrandr2
    libxss1 libxinerama1 libxcb-shm0 libxcb-render0 libwayland-client0 libwayland-cursor0
    libwayland-egl1 libxkbcommon0 libpulse0 libfontconfig1 libfreetype6)
case "$release" in
bookworm) packages=("${common[@]}" libasound2) ;;
trixie) packages=("${common[@]}" libasound2t64) ;;
*) echo "make-chroot: unknown release $release" >&2; exit 2 ;;
esac
key=$(printf '%s\n' "$release" "${packages[@]}" | sha256sum | cut -c1-12)
cache=${QW_CACHE_DIR:-/var/cache/quartzwell}
root=$cache/chroot-$release-$key
if [ -f "$root/.complete" ]; then
    echo "$root"
    exit 0
fi
skip() { echo "make-chroot: $*; the minimal $release system cannot be made here" >&2; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
mkdir -p "$cache"
# One maker at a time; whoever waited finds it made.
exec 9>"$cache/chroot-$release.lock"
flock 9
if [ -f "$root/.complete" ]; then
    echo "$root"
    exit 0
fi
rm -rf "$root.new"
echo "make-chroot: making a minimal $release system once for this machine ($root)" >&2
if ! debootstrap --variant=minbase "$release" "$root.new" http://deb.debian.org/debian \
    >"$cache/chroot-$release.log" 2>&1; then
    tail -n 5 "$cache/chroot-$release.log" >&2
    rm -rf "$root.new"
    grep -qiE "resolv|connect|download|release file" "$cache/chroot-$release.log" &&
        skip "the Debian archive cannot be reached"
    exit 1
fi
mount -t proc proc "$root.new/proc"
trap 'umount "$root.new/proc" 2>/dev/null || true' EXIT
chroot "$root.new" apt-get install -y -q --no-install-recommends "${packages[@]}" \
    >>"$cache/chroot-$release.log" 2>&1 || { tail -n 5 "$cache/chroot-$release.log" >&2; exit 1; }
chroot "$root.new" apt-get clean
umount "$root.new/proc"
trap - EXIT
touch "$root.new/.complete"
mv "$root.new" "$root"
echo "$root"
