// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The magazine checker's walk: the magazine in a folder, taken as the program takes it. The
// real main window is built (on the in-memory backend, with no window, display or sound device)
// and its own handlers read the folders, open the sections, press the category rows, start
// every track of the playlist, and open every page and picture; the checker reports what each
// of them did.
#include "checker/Findings.h"

#include <functional>
#include <string>

namespace qw::checker {

struct CheckCallbacks {
    // Every finding, in the program's order: INFO, then MUSIC, ASCII and HIRES, each by
    // category in menu order and by file in list order, then what the program ignores.
    std::function<void(const Finding&)> report;
    // Called before each file is opened, with its path relative to the magazine folder.
    std::function<void(const std::string& path)> progress;
};

// Checks the magazine in `folder` (the folder that holds, or would hold, the program). Runs on
// the calling thread; returns once every file has been looked at. Only one check may run at a
// time in a process (it uses the program's one magazine state).
void CheckMagazine(const std::string& folder, const CheckCallbacks& callbacks);

} // namespace qw::checker
