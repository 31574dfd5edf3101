#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The checker's Windows edition under Wine.

    tests/windows/checker_wine.py BUILD_DIR WIN64_BUILD_DIR tests|reports

"tests" runs the checker's own tests built for Windows (WIN64_BUILD_DIR/tests/
qw_tests_checker.exe, made by cmake --build WIN64_BUILD_DIR --target qw_tests_checker).
"reports" runs the Linux quartzwell-check (BUILD_DIR/bin) and quartzwell-check.exe under Wine on
the same magazines (the sample; one of odd and broken files with names in several scripts and
hidden ones; the public corpus's files when it is beside the project) and holds the two reports
equal, the magazine's own path written the Linux way in both. Both use the Wine prefix the
Wine.prefix test makes. Exit code 77 (skipped) when something they need is absent.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from wine_suite import SCRIPT_NAMES, SKIP, WineBuild  # noqa: E402

# One locale for both programs, so that both order names by the same rules.
LOCALE = {"LANG": "C.UTF-8", "LC_ALL": ""}
# Names in more scripts than the Wine cases' Latin and Cyrillic ones, and names that Windows'
# word sort orders by their letters alone, their hyphens, apostrophes and dashes last, and names
# that differ first in a symbol, which Windows orders otherwise than ICU does.
MORE_NAMES = ["Ελιά.mod", "αλφα.mod", "日本.mod", "中文.mod", "한국어.mod", "עברית.mod",
              "عربي.mod", "café.mod", "Cafe.mod", "naïve.mod", "lame.mod", "lame-peak.mod",
              "lame1.mod", "co-op.mod", "coop.mod", "coo-p.mod", "co'op.mod", "-coop.mod",
              "rock n roll.mod", "Rock 'n' Roll.mod", "rock – roll.mod", "lame(1).mod",
              "lame_x.mod", "Song & Dance.mod", "Song, Dance.mod", "Song+1.mod", "Song!.mod",
              "Song~.mod", "Song@2.mod", "Song[2].mod"]


def wine_env(wb):
    env = dict(os.environ, **wb.env(), **LOCALE)
    env.pop("DISPLAY", None)  # a console program: no window, no display
    return env


def windows_path(path):
    """Wine's drive Z: is the Linux root."""
    return "Z:" + path.replace("/", "\\")


def run_tests(wb):
    exe = os.path.join(wb.path, "tests", "qw_tests_checker.exe")
    if not os.path.exists(exe):
        print(f"skipped: {exe} is missing (cmake --build {wb.path} --target qw_tests_checker)")
        return SKIP
    done = subprocess.run(["wine", exe], env=wine_env(wb), cwd=os.path.dirname(exe),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=600)
    print(done.stdout)
    return 0 if done.returncode == 0 else 1


def linux_report(build, folder):
    done = subprocess.run([os.path.join(build, "bin", "quartzwell-check"), folder],
                          env=dict(os.environ, **LOCALE), stdout=subprocess.PIPE,
                          timeout=600)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def windows_report(wb, folder):
    exe = os.path.join(wb.bin, "quartzwell-check.exe")
    done = subprocess.run(["wine", exe, windows_path(folder)], env=wine_env(wb),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    noise = done.stderr.decode("utf-8", "replace").splitlines()
    if noise:
        # Not the checker's words: cairo's Windows font code under Wine, on metafiles' text.
        print(f"quartzwell-check.exe on {folder} wrote {len(noise)} lines to stderr, the "
              f"first: {noise[0]}")
    text = done.stdout.decode("utf-8", "replace")
    # The folder as the user gave it and as the program's messages name it (ending in "\").
    text = text.replace(windows_path(folder) + "\\", folder + "/")
    return done.returncode, text.replace(windows_path(folder), folder)


def first_module(build):
    music = os.path.join(build, "bin", "MAG", "MUSIC")
    return sorted(os.path.join(dp, f) for dp, _, fs in os.walk(music) for f in fs
                  if not f.lower().endswith("mp3"))[0]


def odd_magazine(build, wb, folder):
    """Names in several scripts, files the program passes over or ignores, and a file with
    Windows' hidden mark; the marked file's path."""
    module = first_module(build)
    shutil.copy2(os.path.join(build, "bin", "quartzwell.png"), folder)
    names = os.path.join(folder, "MAG", "MUSIC", "Names")
    os.makedirs(names)
    for name in SCRIPT_NAMES + MORE_NAMES + [".dot-hidden.mod", "marked.mod"]:
        shutil.copy2(module, os.path.join(names, name))
    for category in ["Музыка", "Ωmega", "zebra", "Apple", "Äpfel"]:
        os.makedirs(os.path.join(folder, "MAG", "MUSIC", category))
        shutil.copy2(module, os.path.join(folder, "MAG", "MUSIC", category, "tune.mod"))
    os.makedirs(os.path.join(folder, "MAG", "MUSIC", "Names", "nested"))
    os.makedirs(os.path.join(folder, "MAG", "MUSIC", ".hidden-category"))
    shutil.copy2(module, os.path.join(folder, "MAG", "MUSIC", "loose.mod"))
    with open(os.path.join(names, "notes.txt"), "w") as f:
        f.write("not music\n")
    ascii_dir = os.path.join(folder, "MAG", "ASCII", "Pages")
    os.makedirs(ascii_dir)
    shutil.copy2(os.path.join(build, "bin", "quartzwell.png"), os.path.join(ascii_dir, "страница.png"))
    with open(os.path.join(ascii_dir, "readme.txt"), "w") as f:
        f.write("text\n")
    os.makedirs(os.path.join(folder, "MAG", "ASCII", "Empty"))
    hires = os.path.join(folder, "MAG", "HIRES", "Broken")
    os.makedirs(hires)
    samples = os.path.join(build, "bin", "MAG", "HIRES")
    for dp, _, fs in os.walk(samples):
        for f in fs:
            shutil.copy2(os.path.join(dp, f), os.path.join(hires, f))
    for name, data in [("not-a.png", b"not a picture"), ("empty.jpg", b""),
                       ("header.bmp", b"BM\x00\x00"), ("名前.ico", b"\x00\x00\x01\x00")]:
        with open(os.path.join(hires, name), "wb") as f:
            f.write(data)
    with open(os.path.join(samples, "landscapes", "graveyard.jpg"), "rb") as f:
        cut = f.read()
    with open(os.path.join(hires, "cut.jpg"), "wb") as f:
        f.write(cut[:len(cut) // 3])
    marked = os.path.join(names, "marked.mod")
    subprocess.run(["wine", "attrib", "+h", windows_path(marked)], env=wine_env(wb),
                   check=True, stdout=subprocess.DEVNULL, timeout=120)
    return os.path.relpath(marked, folder)


def corpus_magazine(build, corpus, folder):
    """Every file of the public corpus in a category named after its folder; its pictures'
    PNG files also as pages."""
    shutil.copy2(os.path.join(build, "bin", "quartzwell.png"), folder)
    count = 0
    for kind, section in [("music", "MUSIC"), ("pictures", "HIRES")]:
        for dp, _, fs in os.walk(os.path.join(corpus, kind)):
            category = "".join(p.capitalize() for p in os.path.relpath(dp, corpus).split(os.sep))
            for f in fs:
                targets = [section] + (["ASCII"] if f.lower().endswith(".png") else [])
                for target in targets:
                    os.makedirs(os.path.join(folder, "MAG", target, category), exist_ok=True)
                    shutil.copy2(os.path.join(dp, f), os.path.join(folder, "MAG", target,
                                                                   category, f))
                count += 1
    return count


def summary_counts(line):
    # "29 files checked: 1 problem, 8 notes"
    words = line.replace(",", "").replace(":", "").split()
    return int(words[0]), int(words[3]), int(words[5])


def compare(name, linux, windows, marked=None):
    """Problems found, as lines."""
    (lstatus, ltext), (wstatus, wtext) = linux, windows
    problems = []
    if lstatus != wstatus:
        problems.append(f"{name}: exit status {lstatus} on Linux, {wstatus} under Wine")
    if "\r" in wtext:
        problems.append(f"{name}: the Windows report ends its lines with \\r\\n, not as Linux's")
    llines, wlines = ltext.splitlines(), wtext.splitlines()
    if marked:
        # The one difference there is to be: Windows' hidden mark, which Linux has no word for.
        lmarked = [x for x in llines if f" {marked}: " in x]
        wmarked = [x for x in wlines if f" {marked}: " in x]
        if len(lmarked) != 1 or ": plays as a module" not in lmarked[0]:
            problems.append(f"{name}: Linux should play {marked}: {lmarked}")
        if wmarked != [f"  note     {marked}: hidden (it has the hidden or system mark): "
                       "never listed"]:
            problems.append(f"{name}: Windows should call {marked} hidden: {wmarked}")
        llines = [x for x in llines if x not in lmarked]
        wlines = [x for x in wlines if x not in wmarked]
        lfiles, lproblems, lnotes = summary_counts(llines.pop())
        wfiles, wproblems, wnotes = summary_counts(wlines.pop())
        if (wfiles, wproblems, wnotes) != (lfiles - 1, lproblems, lnotes + 1):
            problems.append(f"{name}: the counts should differ by the marked file only: "
                            f"{(lfiles, lproblems, lnotes)} on Linux, "
                            f"{(wfiles, wproblems, wnotes)} under Wine")
    if llines != wlines:
        import difflib
        problems.append(f"{name}: the reports differ (--- Linux, +++ Wine):\n" + "\n".join(
            difflib.unified_diff(llines, wlines, "linux", "wine", lineterm="", n=1)))
    return problems


def run_reports(build, wb):
    linux_checker = os.path.join(build, "bin", "quartzwell-check")
    windows_checker = os.path.join(wb.bin, "quartzwell-check.exe")
    for need in (linux_checker, windows_checker, os.path.join(build, "bin", "MAG")):
        if not os.path.exists(need):
            print(f"skipped: {need} is missing")
            return SKIP
    work = os.path.realpath(tempfile.mkdtemp(prefix="qw-wine-checker-"))
    try:
        magazines = [("sample", os.path.join(build, "bin"), None)]
        odd = os.path.join(work, "odd")
        os.makedirs(odd)
        magazines.append(("odd", odd, odd_magazine(build, wb, odd)))
        corpus = os.environ.get("QW_CORPUS_DIR", "")
        if corpus and os.path.isdir(corpus):
            folder = os.path.join(work, "corpus")
            os.makedirs(folder)
            print(f"corpus: {corpus_magazine(build, corpus, folder)} files")
            magazines.append(("corpus", folder, None))
        else:
            print(f"corpus magazine left out: no corpus at '{corpus}'")
        problems = []
        for name, folder, marked in magazines:
            linux = linux_report(build, folder)
            windows = windows_report(wb, folder)
            found = compare(name, linux, windows, marked)
            print(f"{name}: {len(linux[1].splitlines())} lines on Linux, "
                  f"{len(windows[1].splitlines())} under Wine, "
                  f"{'the same' if not found else 'DIFFERENT'}")
            problems += found
        for p in problems:
            print(p)
        return 1 if problems else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("tests", "reports"):
        raise SystemExit(__doc__)
    if not sys.argv[2]:
        print("skipped: no Windows build given (cmake -DQW_WIN64_BUILD=DIR)")
        return SKIP
    wb = WineBuild(sys.argv[2])
    if not shutil.which("wine"):
        print("skipped: Wine is not installed (Debian: wine wine64)")
        return SKIP
    if not os.path.isdir(wb.prefix):
        print(f"skipped: no Wine prefix at {wb.prefix} (the Wine.prefix test makes it)")
        return SKIP
    if sys.argv[3] == "tests":
        return run_tests(wb)
    return run_reports(os.path.abspath(sys.argv[1]), wb)


if __name__ == "__main__":
    sys.exit(main())
