// Dragging the page thumb Image21: while it is held, every Timer4 tick places it under the
// pointer and scrolls the page to match.
#include "app/Form1.h"
#include "state/MagazineState.h"

namespace qw {

void TForm1::Image21MouseDown(TObject*, TMouseButton, TShiftState, int, int y) {
    Magazine.PageThumbGrabY = y;
    Magazine.PageThumbDragging = true;
    Timer4.SetEnabled(true);
}

void TForm1::Image21MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    Timer4.SetEnabled(false);
    Magazine.PageThumbDragging = false;
}

void TForm1::PageThumbTick() {
    if (!Magazine.PageThumbDragging || !Panel2->Visible())
        return;
    int y = GetCursorPos().y - Magazine.PageThumbGrabY;
    // The drag track, 186..682, is not the range PageThumbFromTop places the thumb in.
    if (y < 186)
        y = 186;
    if (y > 682)
        y = 682;
    Image21->SetTop(y);
    PageTopFromThumb();
}

} // namespace qw
