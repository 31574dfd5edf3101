#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The oldest system a folder of programs and libraries starts on, read from the binaries
# themselves: for every ELF file in it, the highest version of glibc (GLIBC_), of the C++
# library (GLIBCXX_) and of its ABI (CXXABI_) that it asks the dynamic loader for. Fails when
# one asks for more than glibc 2.35 and GCC 12's libstdc++ (Ubuntu 22.04, Debian 12) give.
#   bash packaging/portable/check-floor.sh FOLDER
set -euo pipefail
folder=$1
declare -A floor=([GLIBC]=2.35 [GLIBCXX]=3.4.30 [CXXABI]=1.3.13)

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
exit $status
