// SPDX-License-Identifier: GPL-2.0-or-later
// Hover highlighting: an overlay is lit while the pointer is over its place.
#include "app/Form1.h"
#include "skin/Form2.h"
#include "skin/HitSpots.h"
#include "state/MagazineState.h"

namespace qw {

void TForm1::ShowIfPointInside(TImage* image, int x, int y) {
    // Visibility is set once to its final value: hiding and re-showing a lit overlay would
    // repaint it for nothing.
    image->SetVisible(OnSpot(*image, x, y));
}

void TForm1::HideOthersOfGroup(const TImage* lit, std::span<TImage* const> group) {
    for (TImage* overlay : group)
        if (overlay != lit)
            overlay->Hide();
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int x, int y) {
    for (TImage* overlay : {Image2, Image3, Image4, Image5, Image10, Image11, Image12, Image13,
                            Image14, Image9, Image25})
        ShowIfPointInside(overlay, x, y);
}

// Over a lit overlay the skin no longer sees the pointer, so the overlay puts out the others
// of its group: the menu words, and the player buttons.
void TForm1::Image2MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image2, MenuWords());
}
void TForm1::Image3MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image3, MenuWords());
}
void TForm1::Image4MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image4, MenuWords());
}
void TForm1::Image5MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image5, MenuWords());
}
void TForm1::Image10MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image10, PlayerButtons());
}
void TForm1::Image11MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image11, PlayerButtons());
}
void TForm1::Image12MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image12, PlayerButtons());
}
void TForm1::Image13MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image13, PlayerButtons());
}
void TForm1::Image14MouseMove(TObject*, TShiftState, int, int) {
    HideOthersOfGroup(Image14, PlayerButtons());
}

void TForm1::Image25Click(TObject*) {
    Magazine.Form2->ShowModal();
}

} // namespace qw
