#pragma once
// Hooks that let tests put the engine in states that the real machine rarely gives.
#include "audio/Bass.h"

#include <optional>

namespace qw::audio {

// Makes BASS_GetVersion return `version` instead of the engine's own; nullopt restores it.
void SetReportedVersionForTesting(std::optional<DWORD> version);

} // namespace qw::audio
