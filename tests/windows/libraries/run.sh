#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the library smoke program against a Windows prefix and runs it under Wine in a private
# prefix, from a folder that holds it and the prefix's DLLs as a magazine folder would; reports
# the folder's size packed. Usage: run.sh PREFIX TOOLCHAIN
set -euo pipefail
prefix=$1 toolchain=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/qw-win-smoke.XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

nice cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQW_WIN64_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
nice cmake --build "$work/build" >/dev/null
mkdir "$work/folder"
cp "$work/build/smoke.exe" "$prefix"/bin/*.dll "$work/folder/"
x86_64-w64-mingw32-strip "$work/folder/smoke.exe"
# Beside the .exe only the prefix's DLLs: no compiler runtime DLL (Wine would only say status 53).
for import in $(x86_64-w64-mingw32-objdump -p "$work/folder/smoke.exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    case $import in
    lib*.dll) [ -f "$prefix/bin/$import" ] || { echo "smoke.exe needs $import" >&2; exit 1; } ;;
    esac
done

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export WINEARCH=win64
wineboot -i >/dev/null 2>&1
wineserver -w
font=/usr/share/wine/fonts/tahoma.ttf
[ -f "$font" ] || { echo "no $font (package fonts-wine)" >&2; exit 1; }
status=0
(cd "$work/folder" && wine ./smoke.exe "Z:${font//\//\\}") || status=$?
# Wine's status for a program whose DLL is missing is 53, with nothing printed.
[ $status -eq 0 ] || echo "smoke.exe failed with status $status" >&2

python3 - "$work/folder" <<'PY'
import os, sys, zipfile, io
folder = sys.argv[1]
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in sorted(os.listdir(folder)):
        z.write(os.path.join(folder, name), name)
for name in sorted(os.listdir(folder)):
    print(f"{name:24} {os.path.getsize(os.path.join(folder, name)):>10} bytes")
print(f"{'packed (zip -9)':24} {len(buf.getvalue()):>10} bytes")
PY
exit $status
