// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one way both scroll thumbs are dragged: a press grabs the thumb where the pointer took it
// and starts the drag timer, a release lets it go, and each tick of that timer puts the thumb
// under the pointer within its track. The caller then scrolls what the thumb stands for.
#include "toolkit/Image.h"
#include "toolkit/Timer.h"

#include <cstdint>

namespace qw {

// A press at `y` (the thumb's own row): the drag holds that row under the pointer.
void GrabThumb(bool& dragging, int32_t& grabY, int y, TTimer& ticks);
void ReleaseThumb(bool& dragging, TTimer& ticks);
// Sets the thumb's top to the pointer's row less `grabY`, kept within top..bottom.
void FollowPointer(TImage& thumb, int32_t grabY, int top, int bottom);

} // namespace qw
