// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two moves of the page in the viewing area, shared by the wheel, the page keys and the
// arrow-key scroll. Each applies only the clamp of its own direction, so a page shorter than
// the viewing area jumps to whichever limit the move points at.
#include "app/Form1.h"

namespace qw::viewers {

// Image19's Top moves `pixels` up (towards the page's end) and stops at the end limit,
// Panel2's height minus the page's height.
void MovePageTowardsEnd(TForm1& form, int pixels);

// Image19's Top moves `pixels` down (towards the page's top) and stops at 0.
void MovePageTowardsTop(TForm1& form, int pixels);

} // namespace qw::viewers
