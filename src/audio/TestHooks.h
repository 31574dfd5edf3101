// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hooks that let tests put the engine in states that the real machine rarely gives.
#include "audio/Bass.h"

#include <optional>

namespace qw::audio {

// Makes BASS_GetVersion return `version` instead of the engine's own; nullopt restores it.
void SetReportedVersionForTesting(std::optional<DWORD> version);

// Decodes ahead for every channel now, on the calling thread, as the decoding thread would given
// time. A test's device calls it before each request, so what it hears never depends on timing.
void FillDecodeAheadForTesting();

} // namespace qw::audio
