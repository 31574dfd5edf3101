#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a command on the portable program, or skips (77) where it could not be made.
#   bash tests/portable/run-if-made.sh PORTABLE_DIR COMMAND...
[ -x "$1/quartzwell" ] || { echo "no portable program in $1 (see Portable.folder): skipped"; exit 77; }
shift
exec "$@"
