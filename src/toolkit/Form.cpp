// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Form.h"

#include "toolkit/Application.h"

#include <algorithm>

namespace qw {

// Ties a top-level window's life to the global Application, registering it on construction and
// unregistering it on destruction. Show places the window once, then runs OnShow, and only
// afterwards makes it visible. Close depends on the form's role: it sets a modal result,
// terminates the program for the main form, or just hides.
TForm::TForm() : TWinControl(nullptr) {
    m_visible = false;
    if (Application)
        Application->RegisterForm(this);
}

TForm::~TForm() {
    if (Application)
        Application->UnregisterForm(this);
}

void TForm::PlaceOnFirstShow() {
    if (m_placed)
        return;
    m_placed = true;
    if (Position == TPosition::poScreenCenter) {
        DisplayMode screen = Application->ScreenSize();
        // An 800-pixel form on a 1920-pixel screen starts at 560; one larger than the screen
        // starts at 0, keeping its top-left corner visible.
        SetBounds(std::max(0, (screen.width - Width()) / 2),
                  std::max(0, (screen.height - Height()) / 2), Width(), Height());
    }
}

void TForm::Show() {
    if (Visible())
        return;
    PlaceOnFirstShow();
    if (OnShow)
        Application->Dispatch([&] { OnShow(this); });
    SetVisible(true);
}

void TForm::Hide() {
    SetVisible(false);
}

void TForm::Close() {
    if (m_modal) {
        m_modalResult = mrCancel;
        return;
    }
    if (Application && Application->MainForm() == this) {
        TCloseAction action = TCloseAction::caHide;
        if (OnClose)
            OnClose(this, action);
        Application->Terminate();
        return;
    }
    Hide();
}

int TForm::ShowModal() {
    return Application->RunModal(*this);
}

} // namespace qw
