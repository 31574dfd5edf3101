// SPDX-License-Identifier: GPL-2.0-or-later
// Dragging the page thumb Image21: while it is held, every Timer4 tick places it under the
// pointer and scrolls the page to match.
#include "app/Form1.h"
#include "skin/PageThumbLayout.h"
#include "skin/ThumbDrag.h"
#include "state/MagazineState.h"

namespace qw {

void TForm1::Image21MouseDown(TObject*, TMouseButton, TShiftState, int, int y) {
    GrabThumb(Magazine.PageThumbDragging, Magazine.PageThumbGrabY, y, Timer4);
}

void TForm1::Image21MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    ReleaseThumb(Magazine.PageThumbDragging, Timer4);
}

void TForm1::PageThumbTick() {
    if (!Magazine.PageThumbDragging || !Panel2->Visible())
        return;
    // The drag track is not the range PageThumbFromTop places the thumb in.
    FollowPointer(*Image21, Magazine.PageThumbGrabY, kPageThumbTrackTop, kPageThumbTrackBottom);
    PageTopFromThumb();
}

} // namespace qw
