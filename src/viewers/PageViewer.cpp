// SPDX-License-Identifier: GPL-2.0-or-later
// The page viewer: a tall picture in Panel2, centred across and scrolled down its length by the
// wheel, and the page thumb Image21 that follows it.
#include "app/Form1.h"
#include "app/Program.h"
#include "skin/PageThumbLayout.h"
#include "state/MagazineState.h"
#include "viewers/PageMoves.h"

#include <cmath>
#include <cstdlib>

namespace qw {

namespace {

// |Panel2 height - page height|: how far the page can travel.
int ScrollRange(const TForm1& form) {
    return std::abs(form.Panel2->Height() - form.Image19->Height());
}

} // namespace

void TForm1::ShowPage(const std::string& path) {
    Panel2->SetVisible(true);
    Image19->SetAutoSize(true);
    Image19->SetTop(0);
    // Held as coded rows, so a page may be of any height (within what that form can hold).
    // Start-up's INFO page was read ahead while the windows were built.
    Image19->Picture().LoadFromFile(path, PictureUse::Page, &PicturesAhead());
    // 691, not the panel's 681: narrow pages sit 5 pixels right of centre, wide ones are cut.
    Image19->SetLeft((691 - Image19->Width()) / 2);
    Image19->SetVisible(true);
}

void TForm1::Image5Click(TObject*) {
    PicturesAhead().Clear(); // the picture box's spares: it is hidden below
    Magazine.CurrentSection = SectionInfo;
    Image23->Hide();
    Label2->Hide();
    Image8->Hide();
    ShowPage(InfoPagePath());
    Image21->SetTop(kPageThumbAtTop);
}

void TForm1::PageThumbFromTop() {
    const int D = ScrollRange(*this);
    const int T = std::abs(Image19->Top());
    // A page exactly as high as the panel never moves: its thumb stays at the top.
    if (D == 0) {
        Image21->SetTop(kPageThumbAtTop);
        return;
    }
    double q = double(T) / double(D);
    q = q * 100;
    q = q * (kPageThumbSpan / 100.0);
    Image21->SetTop(int(std::nearbyint(q)) + kPageThumbAtTop);
}

void TForm1::PageTopFromThumb() {
    const double P = double(Image21->Top() - kPageThumbAtTop) / double(kPageThumbSpan) * 100;
    const int D = ScrollRange(*this);
    // Not clamped: the drag track reaches further than the thumb's own scale.
    Image19->SetTop(int(std::nearbyint(0 - (double(D) / 100) * P)));
}

void TForm1::FormMouseWheelDown(TObject*, TShiftState, Point, bool&) {
    if (!Panel2->Visible())
        return;
    if (Image19->Visible())
        viewers::MovePageTowardsEnd(*this, 60);
    PageThumbFromTop();
}

void TForm1::FormMouseWheelUp(TObject*, TShiftState, Point, bool&) {
    if (!Panel2->Visible())
        return;
    if (Image19->Visible())
        viewers::MovePageTowardsTop(*this, 60);
    PageThumbFromTop();
}

} // namespace qw
