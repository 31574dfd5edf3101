// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system's own lookup of faces by name, which cairo draws metafile text with: fontconfig on
// Linux, GDI on Windows.

#include <mutex>

namespace qw {

// Held while a metafile is drawn, where the lookup cannot serve two threads at once: cairo's
// GDI fonts are all selected into one device context of cairo's, shared by every thread, so on
// Windows two metafiles drawn at once (one read ahead) could find their fonts swapped or freed
// under them. fontconfig serves threads alike: there, nothing is held.
std::unique_lock<std::mutex> TakeTurnAtTheFonts();

// Hands back what the lookup keeps for the life of the process; called at exit, after cairo
// has let go of its fonts.
void ReleaseFontLookup() noexcept;

} // namespace qw
