// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A look at the sound server that SDL's sound server driver talks to, through libpulse.

namespace qw {

// Whether the sound server answers within a second or two and has a default output now. False
// when it does not run, does not answer, has no output, or libpulse cannot be opened.
bool SoundServerHasOutput();

} // namespace qw
