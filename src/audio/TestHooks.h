// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hooks that let tests put the engine in states that the real machine rarely gives.
#include "audio/Bass.h"

#include <atomic>
#include <functional>
#include <optional>

namespace qw::audio {

// Makes BASS_GetVersion return `version` instead of the engine's own; nullopt restores it.
void SetReportedVersionForTesting(std::optional<DWORD> version);

// Decodes ahead for every channel now, on the calling thread, as the decoding thread would given
// time. A test's device calls it before each request, so what it hears never depends on timing.
void FillDecodeAheadForTesting();

// Called on a large module's loading thread before it reads the module, with the flag that
// tells it the channel is going: it may wait, as a slow disk would. Empty: no hook.
void SetModuleLoadHookForTesting(std::function<void(const std::atomic<bool>& cancelled)> hook);

} // namespace qw::audio
