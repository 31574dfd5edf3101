// Hover highlighting: an overlay is lit while the pointer is over its place.
#include "app/Form1.h"
#include "skin/Form2.h"
#include "state/MagazineState.h"

namespace qw {

void TForm1::ShowIfPointInside(TImage* image, int x, int y) {
    // The hit rectangle includes one column and one row beyond the overlay. Visibility is set
    // once to its final value: hiding and re-showing a lit overlay would repaint it for nothing.
    bool inside = image->Left() <= x && x <= image->Left() + image->Width() && image->Top() <= y &&
                  y <= image->Top() + image->Height();
    image->SetVisible(inside);
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int x, int y) {
    for (TImage* overlay : {Image2, Image3, Image4, Image5, Image10, Image11, Image12, Image13,
                            Image14, Image9, Image25})
        ShowIfPointInside(overlay, x, y);
}

void TForm1::Image2MouseMove(TObject*, TShiftState, int, int) {
    Image3->Hide();
    Image4->Hide();
    Image5->Hide();
}

void TForm1::Image3MouseMove(TObject*, TShiftState, int, int) {
    Image2->Hide();
    Image4->Hide();
    Image5->Hide();
}

void TForm1::Image4MouseMove(TObject*, TShiftState, int, int) {
    Image2->Hide();
    Image3->Hide();
    Image5->Hide();
}

void TForm1::Image5MouseMove(TObject*, TShiftState, int, int) {
    Image2->Hide();
    Image3->Hide();
    Image4->Hide();
}

void TForm1::Image10MouseMove(TObject*, TShiftState, int, int) {
    Image11->Hide();
    Image12->Hide();
    Image13->Hide();
    Image14->Hide();
}

void TForm1::Image11MouseMove(TObject*, TShiftState, int, int) {
    Image10->Hide();
    Image12->Hide();
    Image13->Hide();
    Image14->Hide();
}

void TForm1::Image12MouseMove(TObject*, TShiftState, int, int) {
    Image10->Hide();
    Image11->Hide();
    Image13->Hide();
    Image14->Hide();
}

void TForm1::Image13MouseMove(TObject*, TShiftState, int, int) {
    Image10->Hide();
    Image11->Hide();
    Image12->Hide();
    Image14->Hide();
}

void TForm1::Image14MouseMove(TObject*, TShiftState, int, int) {
    Image10->Hide();
    Image11->Hide();
    Image12->Hide();
    Image13->Hide();
}

void TForm1::Image25Click(TObject*) {
    Magazine.Form2->ShowModal();
}

} // namespace qw
