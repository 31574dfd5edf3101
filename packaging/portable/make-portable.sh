#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Lays out the portable program: quartzwell and quartzwell-check with every library they open
# that a desktop does not have, the faces the labels draw with and the licences, so that the
# folder starts on any x86-64 Linux desktop with glibc 2.35 or newer.
#   bash packaging/portable/make-portable.sh [--windows WIN64_BUILD] BIN_DIR OUT_DIR [SONAME...]
# BIN_DIR holds the built quartzwell and quartzwell-check; the sonames are those the programs
# open themselves when a picture or a text first needs them. WIN64_BUILD is a build of the
# Windows edition (bash scripts/qw.sh windows: build-win64/), carried beside the Linux program
# so that one magazine folder holds both. OUT_DIR is made anew:
#   OUT_DIR/quartzwell, OUT_DIR/quartzwell-check   RPATH $ORIGIN/lib
#   OUT_DIR/lib/*.so.*                             the libraries, as their packages hold them
#   OUT_DIR/lib/fonts/                             Tahoma (metric-compatible) and DejaVu Sans
#   OUT_DIR/lib/licences/                          the program's and every carried part's terms
#   OUT_DIR/lib/glibc-needed                       only when the folder misses the glibc 2.35
#                                                  floor (made on a system newer than Debian
#                                                  12): the versions it needs, for --pack to
#                                                  tell the maker
# and with --windows:
#   OUT_DIR/quartzwell.exe, OUT_DIR/*.dll          the Windows edition (quartzwell-check.exe
#                                                  too, where that build has it); Windows
#                                                  finds the DLLs beside the .exe
#   OUT_DIR/lib/fonts/                             the same Tahoma-metric face, shared
#   OUT_DIR/lib/licences/windows/                  the Windows libraries' terms, from the
#                                                  prefix that build was made against
# SDL is built once per machine from Debian's source with every system library it uses opened
# when needed, and kept in the cache (QW_CACHE_DIR, by default /var/cache/quartzwell, or
# ~/.cache/quartzwell where that cannot be written). Exits 77 when that source cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
windows=
if [ "${1:-}" = --windows ]; then
    windows=$(cd "$2" && pwd)
    shift 2
fi
bin=$(cd "$1" && pwd)
out=$2
shift 2
opened_later=("$@")
arch_libs=/usr/lib/x86_64-linux-gnu

# What every desktop has, taken from the system and never carried: the C and C++ runtimes
# (glibc 2.35 systems ship GCC 12's libstdc++, which is what this build needs), the X11 and
# Wayland client libraries, xkbcommon, the sound stack's clients, fontconfig and FreeType, and
# zlib and expat, which FreeType and fontconfig themselves need.
system_library() {
    case "$1" in
    libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | libresolv.so.* | \
        ld-linux-x86-64.so.* | libstdc++.so.* | libgcc_s.so.* | libz.so.* | libexpat.so.* | \
        libX11.so.* | libX11-xcb.so.* | libXext.so.* | libXrender.so.* | libXcursor.so.* | \
        libXi.so.* | libXfixes.so.* | libXrandr.so.* | libXss.so.* | libXinerama.so.* | \
        libXau.so.* | libXdmcp.so.* | libxcb.so.* | libxcb-*.so.* | libwayland-*.so.* | \
        libxkbcommon.so.* | libasound.so.* | libpulse.so.* | libpulse-simple.so.* | \
        libfontconfig.so.* | libfreetype.so.*)
        return 0 ;;
    esac
    return 1
}

needed() { objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }'; }

find_library() { # soname -> path of the system's copy
    local path
    path=$(/sbin/ldconfig -p | awk -v s="$1" '$1 == s && /x86-64/ { print $NF; exit }')
    [ -n "$path" ] || { echo "make-portable: $1 is not installed" >&2; return 1; }
    echo "$path"
}

cache_root() {
    local dir=${QW_CACHE_DIR:-/var/cache/quartzwell}
    if ! mkdir -p "$dir" 2>/dev/null || [ ! -w "$dir" ]; then
        dir=${XDG_CACHE_HOME:-$HOME/.cache}/quartzwell
        mkdir -p "$dir"
    fi
    echo "$dir"
}

# Debian's source of a package into a folder; as root, adds the deb-src line of this release
# when apt has none.
fetch_source() { # folder package=version
    (cd "$1" && apt-get source -q "$2" >/dev/null 2>&1) && return 0
    [ "$(id -u)" -eq 0 ] || return 1
    local list=/etc/apt/sources.list.d/quartzwell-src.sources codename
    [ -f "$list" ] && return 1
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
        "Suites: $codename $codename-updates" "Components: main" \
        "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >"$list"
    apt-get update -q >/dev/null 2>&1 || return 1
    (cd "$1" && apt-get source -q "$2" >/dev/null 2>&1)
}

# SDL of the installed version, from Debian's source, with X11, Wayland, libdecor, KMS/DRM,
# ALSA, PulseAudio and libsamplerate opened only when present: Debian's own build links them
# all, and Mesa's libgbm or libdecor are not on every desktop. Prints the folder holding
# libSDL2-2.0.so.0 and the licence files.
portable_sdl() {
    local version key dir src
    version=$(dpkg-query -W -f='${source:Version}' libsdl2-2.0-0)
    key=$(declare -f portable_sdl | sha256sum | cut -c1-12)
    dir=$(cache_root)/portable-sdl-$version-$key
    if [ -f "$dir/libSDL2-2.0.so.0" ]; then
        echo "$dir"
        return
    fi
    # One build at a time; whoever waited finds it built.
    exec 9>"$dir.lock"
    flock 9
    if [ -f "$dir/libSDL2-2.0.so.0" ]; then
        echo "$dir"
        return
    fi
    src=$(mktemp -d /tmp/qw-sdl-XXXXXX)
    echo "make-portable: building SDL $version once for this machine (kept in $dir)" >&2
    if ! fetch_source "$src" "libsdl2=$version"; then
        echo "make-portable: cannot fetch SDL's source (apt-get source libsdl2=$version needs" \
            "a deb-src line and the Debian archive); no portable program made" >&2
        rm -rf "$src"
        exit 77
    fi
    cmake -S "$src"/libsdl2-*/ -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_RPATH=OFF \
        -DSDL_X11_SHARED=ON -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
        -DSDL_KMSDRM_SHARED=ON -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO_SHARED=ON \
        -DSDL_LIBSAMPLERATE_SHARED=ON -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF \
        -DSDL_ESD=OFF -DSDL_NAS=OFF -DSDL_ARTS=OFF >"$src/configure.log" 2>&1 ||
        { cat "$src/configure.log" >&2; exit 1; }
    # CMake leaves out what it finds no headers for; the portable SDL must not.
    local feature
    for feature in SDL_X11_SHARED SDL_WAYLAND_SHARED SDL_WAYLAND_LIBDECOR_SHARED \
        SDL_KMSDRM_SHARED SDL_ALSA_SHARED SDL_PULSEAUDIO_SHARED; do
        grep -qE "^-- +$feature +\(Wanted: ON\): ON" "$src/configure.log" ||
            { echo "make-portable: SDL would be built without $feature (a -dev package of" \
                "libsdl2-dev's is missing)" >&2; exit 1; }
    done
    cmake --build "$src/build" >"$src/build.log" 2>&1 || { tail -n 30 "$src/build.log" >&2; exit 1; }
    mkdir -p "$dir.new"
    strip --strip-unneeded -o "$dir.new/libSDL2-2.0.so.0" "$src/build/libSDL2-2.0.so.0"
    cp "$src"/libsdl2-*/LICENSE.txt "$dir.new/LICENSE.txt"
    cp "$src"/libsdl2-*/debian/copyright "$dir.new/copyright"
    rm -rf "$dir" && mv "$dir.new" "$dir"
    rm -rf "$src"
    echo "$dir"
}

# ICU's libraries with data of collation alone (the names' order), about 3.6 MB of its 30:
# the data library is made here from the system's, keeping coll/ and the locale aliases and
# subtags that choosing a collator reads.
portable_icu_data() { # soname-of-libicudata out-folder
    local soname=$1 to=$2 major work full symbol offset size
    major=${soname##*.so.}
    full=$(find_library "$soname")
    work=$(mktemp -d /tmp/qw-icu-XXXXXX)
    symbol=icudt${major}_dat
    read -r offset size < <(nm -D -S "$full" | awk -v s="$symbol" '$4 == s { print $1, $2 }')
    [ -n "$offset" ] || { echo "make-portable: $full has no $symbol" >&2; exit 1; }
    # The symbol lies in .rodata, whose file offset equals its address in these libraries.
    python3 - "$full" "$offset" "$size" "$work/icudt${major}l.dat" <<'EOF'
import sys
path, offset, size, out = sys.argv[1], int(sys.argv[2], 16), int(sys.argv[3], 16), sys.argv[4]
with open(path, "rb") as f:
    f.seek(offset)
    data = f.read(size)
open(out, "wb").write(data)
EOF
    mkdir -p "$work/items" "$work/pkg"
    icupkg -x '*' -d "$work/items" "$work/icudt${major}l.dat" >/dev/null
    local items likely=likelySubtags.res
    items=$(icupkg -l "$work/icudt${major}l.dat")
    # Newer ICU (Debian 13's 76) holds the likely subtags in langInfo.res.
    grep -qx "$likely" <<<"$items" || likely=langInfo.res
    { grep '^coll/' <<<"$items"; printf '%s\n' keyTypeData.res metadata.res "$likely"; } >"$work/keep.txt"
    # The entries' names inside the package come from the package's file name.
    icupkg -tl -a "$work/keep.txt" -s "$work/items" new "$work/pkg/icudt${major}l.dat" >/dev/null
    cat >"$work/data.S" <<EOF
    .section .rodata
    .globl $symbol
    .type $symbol, @object
    .balign 16
$symbol:
    .incbin "$work/pkg/icudt${major}l.dat"
    .size $symbol, . - $symbol
    .section .note.GNU-stack,"",@progbits
EOF
    cc -shared -nostdlib -Wl,-soname,"$soname" -o "$to/$soname" "$work/data.S"
    rm -rf "$work"
}

package_of() { dpkg -S "$(readlink -f "$1")" 2>/dev/null | head -n1 | cut -d: -f1; }

licence_of_package() { # package
    local copyright=/usr/share/doc/$1/copyright
    [ -f "$copyright" ] && cp "$copyright" "$out/lib/licences/$1.copyright"
}

rm -rf "$out"
mkdir -p "$out/lib/fonts" "$out/lib/licences"
# An RPATH rather than a RUNPATH: the dynamic loader searches the executable's RPATH for the
# libraries every other library needs too, so the carried ones stay untouched.
for program in quartzwell quartzwell-check; do
    strip --strip-unneeded -o "$out/$program" "$bin/$program"
    patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$out/$program"
done

# Every library the programs need, directly or through another, or open later.
queue=("${opened_later[@]}")
for program in quartzwell quartzwell-check; do
    mapfile -t -O ${#queue[@]} queue < <(needed "$out/$program")
done
declare -A seen=()
sdl_dir=
while [ ${#queue[@]} -gt 0 ]; do
    soname=${queue[0]}
    queue=("${queue[@]:1}")
    [ -n "${seen[$soname]:-}" ] && continue
    seen[$soname]=1
    system_library "$soname" && continue
    case "$soname" in
    libSDL2-2.0.so.*)
        sdl_dir=$(portable_sdl)
        cp "$sdl_dir/libSDL2-2.0.so.0" "$out/lib/$soname"
        cp "$sdl_dir/copyright" "$out/lib/licences/libsdl2.copyright"
        ;;
    libicudata.so.*)
        portable_icu_data "$soname" "$out/lib"
        licence_of_package "$(package_of "$(find_library "$soname")")"
        ;;
    *)
        path=$(find_library "$soname")
        cp "$path" "$out/lib/$soname"
        chmod u+w "$out/lib/$soname"
        licence_of_package "$(package_of "$path")"
        ;;
    esac
    mapfile -t -O ${#queue[@]} queue < <(needed "$out/lib/$soname")
done

# The labels' Tahoma-metric face, and DejaVu Sans: the face a label falls back to and, with
# the system's faces, a fallback for scripts Tahoma lacks.
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/lib/fonts/"
licence_of_package fonts-wine
licence_of_package fonts-dejavu-core
cp "$here/../../LICENSE" "$out/lib/licences/quartzwell.LICENSE"
cp "$here/../../THIRD-PARTY-NOTICES" "$out/lib/licences/quartzwell.THIRD-PARTY-NOTICES"
echo "make-portable: $out holds $(ls "$out/lib" | grep -c '\.so\.') libraries:" \
    "$(cd "$out/lib" && ls -- *.so.* | tr '\n' ' ')"

# The Windows edition beside it. Its lib/ may hold only what the Linux program's holds byte for
# byte (the face both draw with): one folder serves both programs.
if [ -n "$windows" ]; then
    win_bin=$windows/bin
    [ -f "$win_bin/quartzwell.exe" ] ||
        { echo "make-portable: no Windows edition in $windows (bash scripts/qw.sh windows" \
            "makes build-win64/)" >&2; exit 1; }
    cp "$win_bin"/quartzwell.exe "$win_bin"/*.dll "$out/"
    [ -f "$win_bin/quartzwell-check.exe" ] && cp "$win_bin/quartzwell-check.exe" "$out/"
    while IFS= read -r -d '' file; do
        if [ -e "$out/lib/$file" ]; then
            cmp -s "$win_bin/lib/$file" "$out/lib/$file" ||
                { echo "make-portable: the Windows edition's lib/$file differs from the" \
                    "Linux program's, and one folder holds both" >&2; exit 1; }
        else
            mkdir -p "$(dirname "$out/lib/$file")"
            cp "$win_bin/lib/$file" "$out/lib/$file"
        fi
    done < <(cd "$win_bin/lib" && find . -type f -printf '%P\0')
    prefix=$(sed -n 's/^QW_WIN64_PREFIX:[A-Z]*=//p' "$windows/CMakeCache.txt")
    [ -d "$prefix/share/licenses" ] ||
        { echo "make-portable: no licences in the Windows libraries' prefix ($prefix)" >&2; exit 1; }
    cp -r "$prefix/share/licenses" "$out/lib/licences/windows"
    # The toolchain's runtime linked into the .exe: mingw-w64's (winpthreads among it) and GCC's.
    for package in mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix-runtime; do
        mkdir -p "$out/lib/licences/windows/$package"
        cp "/usr/share/doc/$package/copyright" "$out/lib/licences/windows/$package/copyright"
    done
    echo "make-portable: with the Windows edition of $windows:" \
        "$(cd "$out" && ls -- *.exe *.dll | tr '\n' ' ')"
fi
# What a system newer than Debian 12 builds asks for that system's glibc and C++ library: the
# folder is still made (it runs there and on newer systems), but says so.
if ! floor=$(bash "$here/check-floor.sh" "$out"); then
    needed=$(sed -n 's/^highest needed: \([^(]*\) (floor.*/\1/p' <<<"$floor")
    echo "$needed" >"$out/lib/glibc-needed"
    echo "make-portable: warning: this folder needs $needed, above the floor of glibc 2.35" \
        "(Ubuntu 22.04, Debian 12): make readers' folders on Debian 12" >&2
fi
