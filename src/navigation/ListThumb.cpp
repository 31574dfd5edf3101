// The file list's scroll thumb Image24: while it is held, each Timer4 tick moves it with the
// pointer and scrolls the twelve-line window in proportion.
#include "app/Form1.h"
#include "state/MagazineState.h"

#include <cmath>

namespace qw {

namespace {

constexpr int kThumbTopMin = 190;
constexpr int kThumbTopMax = 346;
constexpr int kThumbTravel = kThumbTopMax - kThumbTopMin;
constexpr int kWindowLines = 12;

} // namespace

void TForm1::Image24MouseDown(TObject*, TMouseButton, TShiftState, int, int y) {
    Magazine.ListThumbGrabY = y;
    Magazine.ListThumbDragging = true;
    Timer4.SetEnabled(true);
}

void TForm1::Image24MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    Timer4.SetEnabled(false);
    Magazine.ListThumbDragging = false;
}

void TForm1::ListThumbTick() {
    MagazineState& m = Magazine;
    const int n = int(FileListBox1.Items().size());
    if (!m.ListThumbDragging || !Label2->Visible() || n <= kWindowLines)
        return;
    int y = GetCursorPos().y - m.ListThumbGrabY;
    if (y < kThumbTopMin)
        y = kThumbTopMin;
    if (y > kThumbTopMax)
        y = kThumbTopMax;
    Image24->SetTop(y);
    ListTopFromThumb();
}

void TForm1::ListTopFromThumb() {
    MagazineState& m = Magazine;
    const int n = int(FileListBox1.Items().size());
    // Extended precision for the arithmetic, the percentage kept as a double, then rounding to
    // nearest with ties to even (the default rounding mode).
    const double percent =
        double(static_cast<long double>(Image24->Top() - kThumbTopMin) / kThumbTravel * 100);
    m.ListTop = int32_t(std::llrint(static_cast<long double>(n - kWindowLines) / 100 * percent));
    RefreshFileList();
}

} // namespace qw
