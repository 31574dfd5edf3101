#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-builds, for 64-bit Windows, the libraries Windows itself lacks, from Debian's own source
# packages and with Debian's mingw-w64 toolchain, into a prefix outside the work tree:
#
#   bash scripts/windows-libs.sh           build (or reuse) the prefix; its path is the last line
#   bash scripts/windows-libs.sh --check   also build the library smoke program and run it under Wine
#
# The prefix is /var/cache/quartzwell/win64/KEY (QW_WIN64_ROOT overrides the folder), where KEY
# hashes this script, the toolchain file, the compiler's package version and the version of every
# source package; a finished prefix holds .qw/complete and is reused as it is. The link
# /var/cache/quartzwell/win64/current names the latest finished one. Sources are unpacked and
# built under /var/cache/quartzwell/win64-src (QW_WIN64_SRC). Working on this script, QW_WIN64_KEY=dev
# keeps one prefix across edits: a library already built there is not built again.
#
# What is linked how (the program is GPL-2.0-or-later, so any GPL-compatible licence may be linked
# in statically; LGPL code stays a DLL the reader can replace):
#   static .a only: SDL2 (zlib), zlib, libpng, libdeflate (MIT), libogg and libvorbis (BSD),
#     libopenmpt (BSD), FreeType (FTL), ICU's common library with no data (Unicode licence);
#     their .pc files list the private libraries under Libs, so a plain `pkg-config --libs`
#     links them
#   DLL + import library: libmpg123 (LGPL-2.1); cairo (LGPL-2.1) with pixman (MIT) beside it;
#     and libjpeg-turbo, HarfBuzz and libUEMF, which the program opens only when a picture or a
#     text first needs them
# Each source package's debian/copyright is kept in share/licenses/PACKAGE/.
# Not built, since Windows has its own: fontconfig (the fallback faces are font files read by
# path), ICU's collation and data (CompareStringEx), an audio or display stack (SDL's Windows
# drivers).
set -euo pipefail

ROOT=${QW_WIN64_ROOT:-/var/cache/quartzwell/win64}
WORK=${QW_WIN64_SRC:-/var/cache/quartzwell/win64-src}
JOBS=${QW_WIN64_JOBS:-4}
HOST=x86_64-w64-mingw32
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain=$here/cmake/mingw-w64-x86_64.cmake

# In build order; SDL2 first, as the program's port links it first.
SOURCES=(libsdl2 zlib libpng1.6 libdeflate mpg123 libogg libvorbis libopenmpt freetype icu
    libjpeg-turbo harfbuzz pixman cairo libuemf)
TOOLS=(dpkg-dev gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev cmake meson ninja-build pkg-config nasm make patch xz-utils bzip2
    autoconf automake libtool gtk-doc-tools)
CHECK_TOOLS=(wine wine64 fonts-wine python3)

check=0
[ "${1:-}" = --check ] && check=1

say() { echo "windows-libs: $*" >&2; }
die() {
    say "$*"
    exit 1
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        say "installing ${missing[*]}"
        $sudo apt-get update -q >&2
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
            "${missing[@]}" >&2
    fi
}

# The source lines of Debian 12's main archive, added once.
SOURCES_LIST=/etc/apt/sources.list.d/quartzwell-src.sources
add_deb_src() {
    if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ &&
        ! grep -qs "^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
        say "adding Debian 12 source lines in $SOURCES_LIST"
        $sudo tee "$SOURCES_LIST" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        $sudo apt-get update -q >&2
    fi
}

# The .dsc file names apt would fetch for the source packages: name_version.dsc, one a line.
dsc_files() {
    apt-get source --print-uris -qq "$@" 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2 }'
}

install_missing "${TOOLS[@]}"
add_deb_src
versions=$(dsc_files "${SOURCES[@]}")
if [ "$(wc -l <<<"$versions")" -ne ${#SOURCES[@]} ]; then
    $sudo apt-get update -q >&2
    versions=$(dsc_files "${SOURCES[@]}")
fi
declare -A DSC
for p in "${SOURCES[@]}"; do
    DSC[$p]=$(grep -m1 "^${p}_" <<<"$versions") || die "no source package $p in the apt lists"
done
compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
key=${QW_WIN64_KEY:-$({
    cat "${BASH_SOURCE[0]}" "$toolchain"
    echo "$compiler"
    echo "$versions"
} | sha256sum | cut -c1-16)}
PREFIX=$ROOT/$key
STAMPS=$PREFIX/.qw

mkdir -p "$ROOT"
exec 9>"$ROOT/.lock"
flock 9

run_check() {
    install_missing "${CHECK_TOOLS[@]}"
    bash "$here/tests/windows/libraries/run.sh" "$PREFIX" "$toolchain"
}

if [ -f "$STAMPS/complete" ]; then
    ln -sfn "$key" "$ROOT/current"
    [ $check = 1 ] && run_check
    echo "$PREFIX"
    exit 0
fi

mkdir -p "$STAMPS" "$WORK/$key" "$WORK/dl"
LOGS=$WORK/$key/logs
mkdir -p "$LOGS"
build_start=$(date +%s)

export CFLAGS="-O2"
export CXXFLAGS="-O2"
export CPPFLAGS="-I$PREFIX/include"
export LDFLAGS="-L$PREFIX/lib -static-libgcc"
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export PKG_CONFIG_PATH=""
export PKG_CONFIG_SYSROOT_DIR=""
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-gcc-ar-posix RANLIB=$HOST-gcc-ranlib-posix
export STRIP=$HOST-strip WINDRES=$HOST-windres RC=$HOST-windres NM=$HOST-nm DLLTOOL=$HOST-dlltool
MAKE=(nice make -j"$JOBS")
NINJA=(nice ninja -j"$JOBS")

mkdir -p "$PREFIX/lib/pkgconfig"
cat >"$WORK/$key/cross.meson" <<EOF
[binaries]
c = '$CC'
cpp = '$CXX'
ar = '$AR'
ranlib = '$RANLIB'
strip = '$STRIP'
windres = '$WINDRES'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = '$PREFIX/lib/pkgconfig'

# A DLL that needs no other DLL of the prefix carries its C and C++ runtime, so the program
# folder needs no libgcc, libstdc++ or winpthread DLL.
[built-in options]
c_link_args = ['-static']
cpp_link_args = ['-static']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF

# Fetches and unpacks a source package into $WORK/KEY/NAME (fresh), Debian's patches applied.
unpack() {
    local p=$1 dsc=${DSC[$1]} dir=$WORK/$key/$1
    rm -rf "$dir" "$WORK/$key/unpack"
    (cd "$WORK/dl" && [ -f "$dsc" ] || apt-get source --download-only -q "$p" >&2) ||
        say "apt-get source $p reported an error; unpacking what it fetched"
    (cd "$WORK/dl" && dpkg-source -q --no-check -x "$dsc" "$WORK/$key/unpack" >&2) || {
        # Some mirrors lack an upstream signature the .dsc lists; apt has checked the tarballs'
        # hashes, so they are unpacked and patched here as dpkg-source would.
        rm -rf "$WORK/$key/unpack"
        mkdir -p "$WORK/$key/unpack"
        local orig debian
        orig=$(sed -n 's/^ [0-9a-f]\{64\} [0-9]* \([^ ]*\.orig\.tar\.[a-z0-9]*\)$/\1/p' "$WORK/dl/$dsc" | head -1)
        debian=$(sed -n 's/^ [0-9a-f]\{64\} [0-9]* \([^ ]*\.debian\.tar\.[a-z0-9]*\)$/\1/p' "$WORK/dl/$dsc" | head -1)
        [ -n "$orig" ] && [ -f "$WORK/dl/$orig" ] && [ -n "$debian" ] && [ -f "$WORK/dl/$debian" ] ||
            die "cannot unpack $dsc"
        tar -xf "$WORK/dl/$orig" -C "$WORK/$key/unpack" --strip-components=1
        tar -xf "$WORK/dl/$debian" -C "$WORK/$key/unpack"
        if [ -f "$WORK/$key/unpack/debian/patches/series" ]; then
            local patch
            while read -r patch _; do
                case $patch in '' | '#'*) continue ;; esac
                patch -d "$WORK/$key/unpack" -p1 -s <"$WORK/$key/unpack/debian/patches/$patch" >&2
            done <"$WORK/$key/unpack/debian/patches/series"
        fi
    }
    mv "$WORK/$key/unpack" "$dir"
    cd "$dir"
}

# Static libraries' .pc files: the private libraries and modules become public ones, as the
# prefix holds no DLL of them that would carry them.
merge_private() {
    local pc=$PREFIX/lib/pkgconfig/$1.pc
    [ -f "$pc" ] || die "missing $pc"
    awk '
        /^Libs:/ { libs = $0; next }
        /^Libs.private:/ { sub(/^Libs.private:/, ""); priv = priv " " $0; next }
        /^Requires:/ { req = $0; next }
        /^Requires.private:/ { sub(/^Requires.private:/, ""); rpriv = rpriv " " $0; next }
        { print }
        END {
            if (req == "") req = "Requires:"
            if (rpriv != "") req = req (req ~ /: *$/ ? "" : ",") rpriv
            print req
            print libs priv
        }' "$pc" >"$pc.new"
    mv "$pc.new" "$pc"
}

configure_host() { # configure options...
    nice ./configure --host=$HOST --prefix="$PREFIX" "$@" >&2
}

cmake_host() { # cmake options...
    nice cmake -S . -B qw-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQW_WIN64_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" "$@" >&2
    "${NINJA[@]}" -C qw-build >&2
    nice cmake --install qw-build >&2
}

meson_host() { # meson options...
    nice env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS meson setup qw-build --cross-file "$WORK/$key/cross.meson" --prefix="$PREFIX" \
        --libdir=lib -Doptimization=2 -Ddebug=false -Db_ndebug=true "$@" >&2
    "${NINJA[@]}" -C qw-build >&2
    nice meson install -C qw-build >&2
}

build_libsdl2() {
    cmake_host -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
    merge_private sdl2
}

build_zlib() {
    CHOST=$HOST nice ./configure --static --prefix="$PREFIX" >&2
    "${MAKE[@]}" libz.a >&2
    make install >&2
}

build_libpng1.6() {
    configure_host --disable-shared --enable-static --disable-tools
    "${MAKE[@]}" >&2
    make install >&2
    merge_private libpng16
    merge_private libpng
}

build_libdeflate() {
    "${MAKE[@]}" CC="$CC" AR="$AR" CFLAGS="$CFLAGS" libdeflatestatic.lib >&2
    install -m644 libdeflatestatic.lib "$PREFIX/lib/libdeflate.a"
    install -m644 libdeflate.h "$PREFIX/include/"
    sed -e "s|@PREFIX@|$PREFIX|" -e "s|@LIBDIR@|$PREFIX/lib|" -e "s|@INCDIR@|$PREFIX/include|" \
        -e "s|@VERSION@|$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[^"]*"\([^"]*\)".*/\1/p' libdeflate.h)|" \
        libdeflate.pc.in >"$PREFIX/lib/pkgconfig/libdeflate.pc"
}

build_mpg123() {
    configure_host --enable-shared --disable-static --enable-modules=no --with-audio=dummy \
        --with-cpu=x86-64
    "${MAKE[@]}" >&2
    make install >&2
    # Only the decoder is wanted; the output and signal libraries come along with it.
    rm -rf "$PREFIX"/bin/lib{out,syn}123* "$PREFIX"/lib/lib{out,syn}123* "$PREFIX/lib/mpg123" \
        "$PREFIX"/lib/pkgconfig/lib{out,syn}123.pc "$PREFIX"/include/{out,syn}123.h
}

build_libogg() {
    configure_host --disable-shared --enable-static
    "${MAKE[@]}" >&2
    make install >&2
}

build_libvorbis() {
    configure_host --disable-shared --enable-static --disable-docs --disable-examples \
        --disable-oggtest
    "${MAKE[@]}" >&2
    make install >&2
    merge_private vorbis
    merge_private vorbisfile
    merge_private vorbisenc
}

build_libopenmpt() {
    configure_host --disable-shared --enable-static --disable-openmpt123 --disable-examples \
        --disable-tests --disable-doxygen-doc --without-portaudio --without-portaudiocpp \
        --without-pulseaudio --without-sndfile --without-flac
    "${MAKE[@]}" >&2
    make install >&2
    merge_private libopenmpt
}

build_freetype() {
    configure_host --disable-shared --enable-static --with-zlib=yes --with-png=no \
        --with-bzip2=no --with-harfbuzz=no --with-brotli=no
    "${MAKE[@]}" >&2
    make install >&2
    merge_private freetype2
}

# ICU's common library only (properties, case folding, bidi), compiled directly: its own build
# needs a native build of its data tools first, and the program uses none of its data.
build_icu() {
    cd source
    local out=$WORK/$key/icu-obj flags=(-O2 -std=c++17 -DU_STATIC_IMPLEMENTATION
        -DU_COMMON_IMPLEMENTATION -DU_ATTRIBUTE_DEPRECATED=
        -ffunction-sections -fdata-sections -Icommon)
    rm -rf "$out"
    mkdir -p "$out"
    ls common/*.cpp | nice xargs -P "$JOBS" -I{} sh -c \
        '"$0" "$@" -c {} -o "'"$out"'/$(basename {} .cpp).o"' "$CXX" "${flags[@]}" >&2
    "$CXX" -O2 -std=c++17 -DU_STATIC_IMPLEMENTATION -Icommon -c stubdata/stubdata.cpp \
        -o "$out/stubdata.o" >&2
    rm -f "$PREFIX/lib/libicuuc.a"
    "$AR" rcs "$PREFIX/lib/libicuuc.a" "$out"/*.o
    mkdir -p "$PREFIX/include/unicode"
    cp common/unicode/*.h "$PREFIX/include/unicode/"
    local version
    version=$(sed -n 's/^#define U_ICU_VERSION "\([^"]*\)".*/\1/p' common/unicode/uvernum.h)
    cat >"$PREFIX/lib/pkgconfig/icu-uc.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: icu-uc
Description: ICU's common library (properties, case folding, bidi), no data
Version: $version
Cflags: -I\${includedir} -DU_STATIC_IMPLEMENTATION
Libs: -L\${libdir} -licuuc
EOF
}

build_libjpeg-turbo() {
    cmake_host -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
        -DREQUIRE_SIMD=ON -DCMAKE_SHARED_LINKER_FLAGS=-static
    rm -f "$PREFIX"/bin/{cjpeg,djpeg,jpegtran,rdjpgcom,wrjpgcom}.exe
}

build_harfbuzz() {
    meson_host --default-library=shared -Dglib=disabled \
        -Dgobject=disabled -Dcairo=disabled -Dchafa=disabled -Dicu=disabled -Dgraphite2=disabled \
        -Dfreetype=disabled -Dgdi=disabled -Ddirectwrite=disabled -Dtests=disabled \
        -Dintrospection=disabled -Ddocs=disabled -Dbenchmark=disabled
    # The subsetter comes with it and is not used.
    rm -f "$PREFIX"/bin/libharfbuzz-subset* "$PREFIX"/lib/libharfbuzz-subset* \
        "$PREFIX/lib/pkgconfig/harfbuzz-subset.pc"
}

build_pixman() {
    meson_host --default-library=shared -Dgtk=disabled -Dlibpng=disabled -Dtests=disabled \
        -Dopenmp=disabled
}

# The toy font API the metafile text uses is served by cairo's Windows font backend.
build_cairo() {
    # Debian's patches change its Makefile.am files; it regenerates the build files, and so do we.
    nice autoreconf -fi >&2
    configure_host --enable-shared --disable-static --enable-win32 --enable-win32-font \
        --disable-xlib --disable-xcb --disable-ft --disable-fc --disable-png --disable-ps \
        --disable-pdf --disable-svg --disable-script --disable-interpreter --disable-trace \
        --disable-gobject --disable-full-testing --disable-valgrind --disable-symbol-lookup \
        --disable-gtk-doc
    # Its warning flags ask for fortified calls, which on Windows need the libssp DLL as well.
    sed -i 's/-Wp,-D_FORTIFY_SOURCE=2//' src/Makefile
    # Debian's patch exports the cairo_ symbols by pattern; its Windows .def list is not wanted too.
    "${MAKE[@]}" -C src export_symbols= >&2
    make -C src export_symbols= install >&2
    [ -f "$PREFIX/lib/pkgconfig/cairo.pc" ] || die "cairo.pc not installed"
}

# Debian's CMake file also builds the tools; the library is compiled here alone. Windows has no
# iconv: a header that reports every conversion as unavailable stands in, so the library's
# text-conversion helpers (which the program does not call) return their failure.
build_libuemf() {
    mkdir -p qw-iconv
    cat >qw-iconv/iconv.h <<'EOF'
#pragma once
#include <errno.h>
#include <stddef.h>
typedef void* iconv_t;
static inline iconv_t iconv_open(const char* to, const char* from) {
    (void)to, (void)from;
    errno = EINVAL;
    return (iconv_t)-1;
}
static inline size_t iconv(iconv_t cd, char** in, size_t* inleft, char** out, size_t* outleft) {
    (void)cd, (void)in, (void)inleft, (void)out, (void)outleft;
    errno = EBADF;
    return (size_t)-1;
}
static inline int iconv_close(iconv_t cd) {
    (void)cd;
    return 0;
}
EOF
    local src=(uemf.c uemf_print.c uemf_endian.c uemf_safe.c uemf_utf.c uwmf.c uwmf_print.c
        uwmf_endian.c upmf.c upmf_print.c) f
    for f in "${src[@]}"; do
        nice "$CC" -O2 -std=c99 -Iqw-iconv -I. -c "$f" -o "${f%.c}.o" >&2
    done
    "$CC" -shared -static -o libuemf-0.dll "${src[@]/%.c/.o}" \
        -Wl,--out-implib,libuemf.dll.a -Wl,--no-undefined >&2
    install -m755 libuemf-0.dll "$PREFIX/bin/"
    install -m644 libuemf.dll.a "$PREFIX/lib/"
    install -m644 uemf*.h uwmf*.h upmf*.h "$PREFIX/include/"
}

for p in "${SOURCES[@]}"; do
    [ -f "$STAMPS/built-$p" ] && continue
    say "building $p (${DSC[$p]%.dsc})"
    start=$(date +%s)
    # Not a condition of ||, so that a failing step ends the subshell.
    set +e
    (
        set -e
        unpack "$p"
        "build_$p"
        # The licences, for whoever ships the DLLs and the .exe.
        mkdir -p "$PREFIX/share/licenses/$p"
        cp "$WORK/$key/$p/debian/copyright" "$PREFIX/share/licenses/$p/"
    ) >"$LOGS/$p.log" 2>&1
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        tail -n 40 "$LOGS/$p.log" >&2
        die "$p failed; the whole log is $LOGS/$p.log"
    fi
    echo "${DSC[$p]%.dsc} $(($(date +%s) - start))s" >"$STAMPS/built-$p"
    rm -rf "${WORK:?}/$key/$p"
done

# A DLL may import Windows' own DLLs and the prefix's, never a compiler runtime DLL.
for dll in "$PREFIX"/bin/*.dll; do
    for import in $($HOST-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        case $import in
        lib*.dll) [ -f "$PREFIX/bin/$import" ] || die "$(basename "$dll") needs $import" ;;
        esac
    done
done

# What ships carries no symbols; the static libraries keep theirs for the final link.
for dll in "$PREFIX"/bin/*.dll; do
    $STRIP --strip-unneeded "$dll"
done
rm -rf "$PREFIX/share/doc" "$PREFIX/share/man" "$PREFIX"/bin/*.exe
echo "$versions" >"$STAMPS/sources"
echo "$(($(date +%s) - build_start))" >"$STAMPS/seconds"
touch "$STAMPS/complete"
ln -sfn "$key" "$ROOT/current"
rm -rf "${WORK:?}/$key"
say "built in $(cat "$STAMPS/seconds") s"
[ $check = 1 ] && run_check
echo "$PREFIX"
