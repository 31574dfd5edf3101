#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The oldest system a folder of programs and libraries starts on, read from the binaries
# themselves: for every ELF file in it, the highest version of glibc (GLIBC_), of the C++
# library (GLIBCXX_) and of its ABI (CXXABI_) that it asks the dynamic loader for. Fails when
# one asks for more than glibc 2.35 and GCC 12's libstdc++ (Ubuntu 22.04, Debian 12) give.
#   bash packaging/portable/check-floor.sh [--skip-on-newer-system] FOLDER
# With --skip-on-newer-system, a folder above the floor exits 77 (skipped) instead of 1 when
# the system this runs on has a glibc or C++ library newer than Debian 12's: what is built
# there asks for its own newer versions, so readers' folders are made on Debian 12.
set -euo pipefail
skip_newer=0
if [ "${1:-}" = --skip-on-newer-system ]; then
    skip_newer=1
    shift
fi
folder=$1
declare -A floor=([GLIBC]=2.35 [GLIBCXX]=3.4.30 [CXXABI]=1.3.13)
# Debian 12's own: the newest system a folder within the floor is made on.
declare -A maker=([GLIBC]=2.36 [GLIBCXX]=3.4.30)

newest() { sort -t. -k1,1n -k2,2n -k3,3n | tail -n1; }
above() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | newest)" = "$1" ]; }

status=0
declare -A overall=()
while IFS= read -r -d '' file; do
    head -c4 "$file" | grep -q $'\x7fELF' || continue
    # The versions the file needs, as its version-reference section names them.
    refs=$(objdump -p "$file" | awk '/^Version References:/ { on = 1; next } on && /^$/ { on = 0 } on && $NF ~ /_[0-9]/ { print $NF }')
    line="${file#"$folder"/}:"
    for family in GLIBC GLIBCXX CXXABI; do
        top=$(echo "$refs" | sed -n "s/^${family}_\([0-9.]*\)$/\1/p" | newest)
        [ -n "$top" ] || continue
        line+=" ${family}_$top"
        overall[$family]=$(printf '%s\n%s\n' "${overall[$family]:-0}" "$top" | newest)
        if above "$top" "${floor[$family]}"; then
            line+=" (above ${floor[$family]})"
            status=1
        fi
    done
    echo "$line"
done < <(find "$folder" -type f -print0 | sort -z)
echo "highest needed: GLIBC_${overall[GLIBC]:-none} GLIBCXX_${overall[GLIBCXX]:-none} CXXABI_${overall[CXXABI]:-none}" \
    "(floor: GLIBC_${floor[GLIBC]} GLIBCXX_${floor[GLIBCXX]} CXXABI_${floor[CXXABI]})"
if [ $status -ne 0 ] && [ $skip_newer -eq 1 ]; then
    declare -A here=()
    here[GLIBC]=$(getconf GNU_LIBC_VERSION | awk '{ print $2 }')
    here[GLIBCXX]=$(objdump -p "$(/sbin/ldconfig -p | awk '$1 == "libstdc++.so.6" && /x86-64/ { print $NF; exit }')" |
        awk '/^Version definitions:/ { on = 1; next } on && /^$/ { on = 0 } on { print $NF }' |
        sed -n 's/^GLIBCXX_\([0-9.]*\)$/\1/p' | newest)
    if above "${here[GLIBC]}" "${maker[GLIBC]}" || above "${here[GLIBCXX]}" "${maker[GLIBCXX]}"; then
        echo "skipped: this system's glibc ${here[GLIBC]} and C++ library (GLIBCXX_${here[GLIBCXX]})" \
            "are newer than Debian 12's (glibc ${maker[GLIBC]}, GLIBCXX_${maker[GLIBCXX]}), so a" \
            "portable program made here needs them too: readers' folders are made on Debian 12"
        exit 77
    fi
fi
exit $status
