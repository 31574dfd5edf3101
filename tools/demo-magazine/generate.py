#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the Quartzwell sample magazine into a folder.

usage: generate.py OUTPUT_DIR [--lame PATH]

OUTPUT_DIR receives quartzwell.png and MAG/{MUSIC,ASCII,HIRES}/<category>/...;
it is normally the folder of the quartzwell executable. Existing files of the same
names are replaced; nothing else in the folder is touched. The output is the same
on every run.
"""

import argparse
import os
import sys
import time
from concurrent.futures import ProcessPoolExecutor

# Keep the source folder free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qwdemo import asciipages, hires  # noqa: E402
from qwdemo.composer import compose  # noqa: E402
from qwdemo.infopage import info_page  # noqa: E402
from qwdemo.mp3 import encode_mp3  # noqa: E402
from qwdemo.render import render  # noqa: E402
from qwdemo.tracks import MP3_TRACKS, TRACKS, build  # noqa: E402


def _write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if hasattr(data, "save"):
        data.save(path, "PNG", optimize=True)
    else:
        with open(path, "wb") as out:
            out.write(data)


def _mp3(track, path, lame):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    encode_mp3(render(compose(track.spec)), track.title, path, lame)
    return path


def _modules(root):
    for track in TRACKS:
        _, data = build(track)
        _write(os.path.join(root, "MAG", "MUSIC", track.category, track.file), data)


def _pages(root):
    _write(os.path.join(root, "quartzwell.png"), info_page())
    for category, items in asciipages.pages().items():
        for name, data in items.items():
            _write(os.path.join(root, "MAG", "ASCII", category, name), data)


def _pictures(root):
    for category, items in hires.files().items():
        for name, data in items.items():
            _write(os.path.join(root, "MAG", "HIRES", category, name), data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[1])
    parser.add_argument("output", help="folder to write the magazine into")
    parser.add_argument("--lame", default="lame", help="the lame MP3 encoder to run")
    args = parser.parse_args()
    root = os.path.abspath(args.output)
    started = time.monotonic()
    # The two MP3s (render and encode) take longest: they run beside the rest.
    with ProcessPoolExecutor(max_workers=2) as pool:
        mp3s = [pool.submit(_mp3, t, os.path.join(root, "MAG", "MUSIC", t.category, t.file),
                            args.lame) for t in MP3_TRACKS]
        _modules(root)
        _pages(root)
        _pictures(root)
        for job in mp3s:
            job.result()
    print(f"sample magazine written to {root} in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
