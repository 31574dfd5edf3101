// SPDX-License-Identifier: GPL-2.0-or-later
#include "skin/Form2.h"

#include "skin/SkinPictures.h"

namespace qw {

// Gives the image the form's full 554 by 253 area, so that a click in the borderless window, which
// has no title bar, reaches Close.
TForm2::TForm2() {
    Caption = "Brindlemoor";
    BorderStyle = TBorderStyle::bsNone;
    Position = TPosition::poScreenCenter;
    SetBounds(192, 107, 554, 253);
    Image1 = Create<TImage>();
    Image1->SetBounds(0, 0, 554, 253);
    Image1->InitAutoSize(true);
    LoadSkinPicture(*Image1, "about.png", SkinBlend::Opaque);
    Image1->OnClick = [this](TObject* s) { Image1Click(s); };
}

void TForm2::Image1Click(TObject*) {
    Close();
}

} // namespace qw
