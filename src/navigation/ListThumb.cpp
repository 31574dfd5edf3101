// SPDX-License-Identifier: GPL-2.0-or-later
// The file list's scroll thumb Image24: while it is held, each Timer4 tick moves it with the
// pointer and scrolls the twelve-line window in proportion.
#include "app/Form1.h"
#include "skin/FileListLayout.h"
#include "skin/ThumbDrag.h"
#include "state/MagazineState.h"

#include <cmath>

namespace qw {

void TForm1::Image24MouseDown(TObject*, TMouseButton, TShiftState, int, int y) {
    GrabThumb(Magazine.ListThumbDragging, Magazine.ListThumbGrabY, y, Timer4);
}

void TForm1::Image24MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    ReleaseThumb(Magazine.ListThumbDragging, Timer4);
}

void TForm1::ListThumbTick() {
    MagazineState& m = Magazine;
    const int n = int(FileListBox1.Items().size());
    if (!m.ListThumbDragging || !Label2->Visible() || n <= kListLines)
        return;
    FollowPointer(*Image24, m.ListThumbGrabY, kListThumbTop, kListThumbBottom);
    ListTopFromThumb();
}

void TForm1::ListTopFromThumb() {
    MagazineState& m = Magazine;
    const int n = int(FileListBox1.Items().size());
    // Extended precision for the arithmetic, the percentage kept as a double, then rounding to
    // nearest with ties to even (the default rounding mode).
    const double percent = double(static_cast<long double>(Image24->Top() - kListThumbTop) /
                                  (kListThumbBottom - kListThumbTop) * 100);
    m.ListTop = int32_t(std::llrint(static_cast<long double>(n - kListLines) / 100 * percent));
    RefreshFileList();
}

} // namespace qw
