// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Program entry of the magazine, on whatever backend is installed.
#include "pictures/PicturePrefetch.h"
#include "system/Platform.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace qw {

// Runs the magazine from start-up to the closing of its main window: creates the main window
// and the about box, gives the platform the window icon, runs the event loop, and returns the
// exit code: 0, or the code a Halt ended the program with. The content is read from
// ProgramFolder().
int RunMagazine(Platform& platform);

// Pictures read ahead for the magazine, two at most: the INFO page, which program entry asks for
// before start-up shows it, and the HIRES picture box's neighbours. The viewers take from it
// explicitly; it is emptied when RunMagazine ends.
PicturePrefetch& PicturesAhead();

// A pseudo-random track from 0 to count - 1 (0 for an empty playlist), from a generator that
// RunMagazine seeds as each run starts: from the clock, or with SetStartupSeed's seed.
int32_t RandomTrack(int32_t count);
void SetStartupSeed(std::optional<uint32_t> seed);

// Opens start-up's first track ahead of start-up (OpenTrackAhead), on the calling thread: lists
// the music section as the playlist scan will and makes start-up's draw from the seed the next
// run will start from. The module player's one-time set-up is paid too: with the module, or,
// when start-up draws an MP3 or nothing can be drawn (no seed from SetStartupSeed, no music),
// afterwards at the lowest priority (the calling thread keeps it); `opened` is called once the
// track is open, or known not to be, before that set-up. Program entry calls it on a helper
// thread of its own.
void OpenFirstTrackAhead(const std::function<void()>& opened = {});

} // namespace qw
