// SPDX-License-Identifier: GPL-2.0-or-later
#include "skin/ThumbDrag.h"

#include "system/Platform.h"

namespace qw {

// Stores the grab row before the timer starts, so the first tick already has its offset.
void GrabThumb(bool& dragging, int32_t& grabY, int y, TTimer& ticks) {
    grabY = y;
    dragging = true;
    ticks.SetEnabled(true);
}

void ReleaseThumb(bool& dragging, TTimer& ticks) {
    ticks.SetEnabled(false);
    dragging = false;
}

void FollowPointer(TImage& thumb, int32_t grabY, int top, int bottom) {
    // A pointer at 300 with grabY 12 gives 288, before clamping to the track.
    int y = GetCursorPos().y - grabY;
    if (y < top)
        y = top;
    if (y > bottom)
        y = bottom;
    thumb.SetTop(y);
}

} // namespace qw
