// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the pointer meets a control of the skin. The hover overlays and the repeat spot answer
// one column and one row beyond their pictures: both of their far edges count.
#include "toolkit/Control.h"

namespace qw {

// The control's rectangle grown by `extra` columns to the right and rows below.
inline Rect HitRect(const TControl& control, int extra) {
    return {control.Left(), control.Top(), control.Left() + control.Width() + extra,
            control.Top() + control.Height() + extra};
}

// True when (x, y), in the parent's pixels, lies on the control or on its far edges.
inline bool OnSpot(const TControl& control, int x, int y) {
    return HitRect(control, 1).Contains({x, y});
}

} // namespace qw
