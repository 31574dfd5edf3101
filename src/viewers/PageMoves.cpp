// SPDX-License-Identifier: GPL-2.0-or-later
#include "viewers/PageMoves.h"

namespace qw::viewers {

// The clamped Top is worked out before it is set, so the page moves (and repaints) once.

void MovePageTowardsEnd(TForm1& form, int pixels) {
    TImage& page = *form.Image19;
    const int endLimit = form.Panel2->Height() - page.Height();
    int top = page.Top() - pixels;
    if (top < endLimit)
        top = endLimit;
    page.SetTop(top);
}

void MovePageTowardsTop(TForm1& form, int pixels) {
    TImage& page = *form.Image19;
    int top = page.Top() + pixels;
    if (top > 0)
        top = 0;
    page.SetTop(top);
}

} // namespace qw::viewers
