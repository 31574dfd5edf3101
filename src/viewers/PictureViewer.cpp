// The picture viewer: a HIRES picture in the fixed 640x473 box Image8, and its full-screen view
// on Panel1.
#include "app/Form1.h"
#include "state/MagazineState.h"

namespace qw {

namespace {
constexpr int kBoxWidth = 640;
constexpr int kBoxHeight = 473;
} // namespace

void TForm1::ShowPicture(const std::string& path) {
    // With AutoSize back on, a failed load leaves the box at the old picture's own size.
    Image8->SetAutoSize(true);
    Image8->SetStretch(false);
    Image8->Picture().LoadFromFile(path);
    Image8->SetAutoSize(false);
    if (Image8->Width() > kBoxWidth)
        Image8->SetWidth(kBoxWidth);
    if (Image8->Height() > kBoxHeight)
        Image8->SetHeight(kBoxHeight);
    // Centring, once on, is never switched off again.
    if (Image8->Width() < kBoxWidth) {
        Image8->SetWidth(kBoxWidth);
        Image8->SetCenter(true);
    }
    if (Image8->Height() < kBoxHeight) {
        Image8->SetHeight(kBoxHeight);
        Image8->SetCenter(true);
    }
    Image8->SetVisible(true);
}

void TForm1::Image8Click(TObject*) {
    if (Magazine.CurrentSection != SectionHires)
        return;
    Panel1->SetBounds(0, 0, 1024, 768);
    // Image18 gets its own copy: stepping the box behind the view leaves it as it is.
    Image18->Picture().Assign(Image8->Picture());
    Image18->SetBounds(0, 0, 1024, 768);
    Panel1->SetVisible(true);
}

void TForm1::Image18Click(TObject*) {
    Panel1->SetVisible(false);
    // Uncovering the file list repainted it without its red line.
    HighlightSelectedLine();
}

void TForm1::Panel1Click(TObject*) {
    Panel1->SetVisible(false);
}

} // namespace qw
