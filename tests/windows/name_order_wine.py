#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The folder lists' order on Linux and on Windows (under Wine), held equal.

    tests/windows/name_order_wine.py LINUX_NAME_ORDER WIN64_BUILD_DIR

Random lists of names (a fixed seed) of letters, digits, spaces, the symbols a Windows name may
hold, hyphens, apostrophes and dashes, accented letters precomposed and combined, are sorted by
the Linux build's qw_name_order and by WIN64_BUILD_DIR/tests/qw_name_order.exe (made by cmake
--build WIN64_BUILD_DIR --target qw_name_order) in a few locales; every list must come out the
same. Uses the Wine prefix the Wine.prefix test makes. Exit code 77 (skipped) when something it
needs is absent.
"""
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from wine_suite import SKIP, WineBuild  # noqa: E402

ALPHABET = (list("abhcAB01 ") + list("!#$%&(),.;@[]^_`{}~+=") +
            ["-", "'", "\u00e9", "e\u0301", "\u00c4", "\u2013", "\u2010", "\uff0d"])
# Locales whose orders Wine makes as Windows does; in some others (Czech "ch", Danish "aa") Wine
# lacks the language's own rules.
LOCALES = ["C.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"]


def random_lists(seed, count):
    rng = random.Random(seed)
    lists = []
    for _ in range(count):
        names = set()
        while len(names) < 12:
            name = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 6))).strip()
            names.add(name or "x")
        names = sorted(names)
        rng.shuffle(names)
        lists.append(names)
    return lists


def as_input(lists):
    return "".join("".join(n + "\n" for n in names) + "====\n" for names in lists).encode()


def as_lists(output):
    text = output.decode("utf-8", "replace").replace("\r\n", "\n")
    return [chunk.strip("\n").split("\n") for chunk in text.split("====\n")[:-1]]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    linux_program, win64 = sys.argv[1], sys.argv[2]
    if not win64:
        print("skipped: no Windows build given (cmake -DQW_WIN64_BUILD=DIR)")
        return SKIP
    wb = WineBuild(win64)
    windows_program = os.path.join(wb.path, "tests", "qw_name_order.exe")
    if not shutil.which("wine"):
        print("skipped: Wine is not installed (Debian: wine wine64)")
        return SKIP
    for need in (wb.prefix, windows_program):
        if not os.path.exists(need):
            print(f"skipped: {need} is missing")
            return SKIP
    problems = 0
    for index, locale in enumerate(LOCALES):
        lists = random_lists(index, 300)
        env = dict(os.environ, LC_ALL=locale)
        linux = subprocess.run([linux_program], input=as_input(lists), env=env,
                               capture_output=True, check=True, timeout=60).stdout
        wenv = dict(env, **wb.env(), WINEPATH="Z:" + wb.bin.replace("/", "\\"))
        wenv.pop("DISPLAY", None)
        windows = subprocess.run(["wine", windows_program], input=as_input(lists), env=wenv,
                                 capture_output=True, check=True, timeout=300).stdout
        llists, wlists = as_lists(linux), as_lists(windows)
        if len(llists) != len(lists) or len(wlists) != len(lists):
            print(f"{locale}: {len(llists)} lists from Linux, {len(wlists)} from Wine, "
                  f"{len(lists)} given")
            problems += 1
            continue
        differing = [(a, b) for a, b in zip(llists, wlists) if a != b]
        print(f"{locale}: {len(differing)} of {len(lists)} lists of 12 names in other orders")
        for a, b in differing[:3]:
            print("  Linux:   " + " | ".join(a) + "\n  Windows: " + " | ".join(b))
        problems += len(differing)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
