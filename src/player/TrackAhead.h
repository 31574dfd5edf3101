// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A track opened before PlayTrack asks for it.
#include <string>

namespace qw {

// Opens the file at `path` the way PlayTrack opens it (an MP3 stream, or a module with the
// player's flags), on the calling thread; the PlayTrack that starts that file next takes what
// was opened when the file is unchanged. Returns true when it opened it as a module (which
// pays the module player's one-time set-up as well).
bool OpenTrackAhead(const std::string& path);

} // namespace qw
