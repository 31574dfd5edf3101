// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The file list Label2 and its thumb Image24: how many lines show, how they are spaced, and
// the thumb's track. Every handler that lays out, presses or scrolls the list reads these.
#include "toolkit/Label.h"

#include <cstdlib>

namespace qw {

// Names shown at a time; a longer list shows the "more" marker and scrolls by the thumb.
constexpr int kListLines = 12;
// The widest the list grows; longer names are cut.
constexpr int kListMaxWidth = 115;

// The distance from one line's top to the next: the font's character height plus two.
inline int ListLinePitch(const TLabel& list) {
    return std::abs(list.Font().Height) + 2;
}

constexpr int kListThumbLeft = 993;
// The thumb's track: at the top the list shows its first line, at the bottom its last.
constexpr int kListThumbTop = 190;
constexpr int kListThumbBottom = 346;

} // namespace qw
