// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A top-level window: borderless, placed in screen pixels, holding its components.
#include "toolkit/Control.h"

#include <string>

namespace qw {

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;

    std::string Caption;
    TBorderStyle BorderStyle = TBorderStyle::bsNone;
    TPosition Position = TPosition::poDesigned;
    bool DoubleBuffered = false; // every repaint is composed off-screen anyway

    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientWidth(int v) { SetWidth(v); }
    void SetClientHeight(int v) { SetHeight(v); }

    // Shows the window (running OnShow) and places it first when it is centred on the screen.
    void Show();
    void Hide();
    // Closes the window: ends a modal state with mrCancel; for the main window runs OnClose
    // and ends the program's event loop.
    void Close();
    // Shows the window modally and returns its modal result once it has closed.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int r) { m_modalResult = r; }
    bool IsModal() const { return m_modal; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

private:
    friend class TApplication;
    void PlaceOnFirstShow();

    bool m_placed = false;
    bool m_modal = false;
    int m_modalResult = mrNone;
};

} // namespace qw
