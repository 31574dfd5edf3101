// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The about box: one picture, shown modally at the centre of the screen; a click closes it.
#include "toolkit/Form.h"
#include "toolkit/Image.h"

namespace qw {

class TForm2 : public TForm {
public:
    TForm2();
    TImage* Image1;
    void Image1Click(TObject* sender);
};

} // namespace qw
