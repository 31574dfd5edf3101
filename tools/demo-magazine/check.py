#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks a written sample magazine from outside the generator.

usage: check.py FOLDER

Every module is opened with openmpt123, whose type, title and duration must match
what the generator composed; every MP3 must carry its ID3v1 title; every page and
picture that Pillow can decode must decode, except broken.jpg, which must not.
Prints one line per file and a closing "N passed, N failed" line; exits 1 on any
failure.
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

from qwdemo.tracks import MP3_TRACKS, TRACKS, build  # noqa: E402

MAX_TOTAL_BYTES = 20 * 1024 * 1024
TYPES = {".mod": "mod", ".xm": "xm", ".s3m": "s3m"}


def _openmpt_info(path):
    out = subprocess.run(["openmpt123", "--info", path], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(re.findall(r"^(\w+)\.*: (.*)$", out, re.M))
    minutes, seconds = fields["Duration"].split(":")
    return fields["Type"].split()[0], fields["Title"], int(minutes) * 60 + float(seconds)


def _player_seconds(song, rate_hz=48000):
    """The song's length as the player counts it: every tick a whole number of
    output samples (openmpt123 reports at 48 kHz)."""
    ticks = len(song.order) * 64 * song.speed
    return ticks * int(rate_hz * 2.5 / song.tempo) / rate_hz


def check_module(root, track):
    path = os.path.join(root, "MAG", "MUSIC", track.category, track.file)
    song, _ = build(track)
    kind, title, seconds = _openmpt_info(path)
    expected = TYPES[os.path.splitext(track.file)[1]]
    composed = _player_seconds(song)
    ok = kind == expected and title == track.title and abs(seconds - composed) < 0.01 \
        and 30 <= seconds <= 120
    return ok, f"{kind} '{title}' {seconds:.3f} s (composed {composed:.3f} s)"


def check_mp3(root, track):
    path = os.path.join(root, "MAG", "MUSIC", track.category, track.file)
    with open(path, "rb") as f:
        data = f.read()
    tag = data[-128:]
    title = tag[3:33].rstrip(b"\0 ").decode("latin-1")
    frame_sync = data[0] == 0xFF and data[1] & 0xE0 == 0xE0
    # 128 kbit/s constant rate: the length follows from the size.
    seconds = (len(data) - 128) * 8 / 128000
    ok = tag[:3] == b"TAG" and title == track.title and frame_sync and 30 <= seconds <= 120
    return ok, f"ID3v1 '{title}', about {seconds:.1f} s"


def check_picture(path):
    name = os.path.basename(path)
    try:
        with Image.open(path) as img:
            if img.format != "WMF":  # Pillow only identifies metafiles
                img.load()
            size = img.size
    except Exception as error:  # noqa: BLE001 - any decoder failure counts
        return name == "broken.jpg", f"unreadable ({type(error).__name__})"
    return name != "broken.jpg", f"{img.format} {size[0]}x{size[1]}"


def main():
    root = os.path.abspath(sys.argv[1])
    results = []
    for track in TRACKS:
        results.append((track.file,) + check_module(root, track))
    for track in MP3_TRACKS:
        results.append((track.file,) + check_mp3(root, track))
    pages = [os.path.join(root, "quartzwell.png")]
    for section in ("ASCII", "HIRES"):
        base = os.path.join(root, "MAG", section)
        for category in sorted(os.listdir(base)):
            for name in sorted(os.listdir(os.path.join(base, category))):
                if not name.endswith(".txt"):
                    pages.append(os.path.join(base, category, name))
    for path in pages:
        results.append((os.path.relpath(path, root),) + check_picture(path))
    total = sum(os.path.getsize(os.path.join(d, f))
                for d, _, files in os.walk(root) if "MAG" in d for f in files)
    total += os.path.getsize(os.path.join(root, "quartzwell.png"))
    results.append(("total size", total < MAX_TOTAL_BYTES, f"{total / 1e6:.1f} MB"))
    for name, ok, detail in results:
        print(f"{'ok  ' if ok else 'FAIL'} {name:40} {detail}")
    failed = sum(1 for _, ok, _ in results if not ok)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
