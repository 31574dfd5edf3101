// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system's own lookup of faces by name, which cairo draws metafile text with: fontconfig on
// Linux, GDI on Windows.

namespace qw {

// Hands back what the lookup keeps for the life of the process; called at exit, after cairo
// has let go of its fonts.
void ReleaseFontLookup() noexcept;

} // namespace qw
