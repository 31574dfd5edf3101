// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the labels' faces lie on each system.
#include <string>
#include <vector>

namespace qw {

// The font files that may hold the face `name` ("Tahoma", "MS Sans Serif"), best first, then a
// face that any such system has; the caller takes the first it can read. A bare file name is a
// face the program carries itself (CarriedFontFolder in toolkit/FontFallback.h).
std::vector<std::string> FontFileCandidates(const std::string& name);

// The folder the system keeps its faces in, ending in its separator.
std::string SystemFontFolder();

} // namespace qw
