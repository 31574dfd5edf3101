// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/MouseRouter.h"

#include "toolkit/Application.h"
#include "toolkit/Control.h"
#include "toolkit/Form.h"

namespace qw {

// Turns pointer input into handler calls on one control: the captured one if there is one,
// otherwise the one hit in the form that m_windowAt returns. Down sets the capture and adds to
// m_held, Up takes buttons out again, and Move only reads the capture. Handlers get coordinates
// relative to the control, which can be negative or beyond its size during capture. They run
// through Application->Dispatch, so Application must be set.
MouseRouter::MouseRouter(std::function<TForm*(Point)> windowAt) : m_windowAt(std::move(windowAt)) {}

TControl* MouseRouter::ControlAt(Point screen) const {
    TForm* form = m_windowAt(screen);
    return form ? form->HitTest(screen) : nullptr;
}

void MouseRouter::Move(Point screen, TShiftState shift) {
    TControl* target = m_capture ? m_capture : ControlAt(screen);
    if (!target || !target->OnMouseMove)
        return;
    Rect r = target->ScreenRect();
    // A copy, so the handler may replace or clear OnMouseMove while it runs.
    auto handler = target->OnMouseMove;
    Application->Dispatch([&] { handler(target, shift, screen.x - r.left, screen.y - r.top); });
}

namespace {
unsigned Bit(MouseButton button) {
    return 1u << unsigned(button);
}
} // namespace

void MouseRouter::Down(Point screen, MouseButton button, TShiftState shift) {
    // A press while another button holds the capture goes to the capturing component too.
    TControl* target = m_capture ? m_capture : ControlAt(screen);
    if (!target)
        return;
    // Captured even without an OnMouseDown handler, since Up needs the capture to recognise a
    // click.
    m_capture = target;
    m_held |= Bit(button);
    if (!target->OnMouseDown)
        return;
    Rect r = target->ScreenRect();
    auto handler = target->OnMouseDown;
    Application->Dispatch(
        [&] { handler(target, button, shift, screen.x - r.left, screen.y - r.top); });
}

void MouseRouter::Up(Point screen, MouseButton button, TShiftState shift) {
    TControl* target = nullptr;
    bool click = false;
    if (m_capture && (m_held & Bit(button))) {
        target = m_capture;
        m_held &= ~Bit(button);
        // Released before any handler runs, so a handler already sees the router without capture.
        if (m_held == 0)
            m_capture = nullptr;
        click = button == MouseButton::Left && target->Showing() &&
                target->ScreenRect().Contains(screen);
    } else {
        // A release with no matching press, for example after Reset, goes to the control under the
        // pointer and makes no click.
        target = ControlAt(screen);
    }
    if (!target)
        return;
    Rect r = target->ScreenRect();
    // OnClick comes before OnMouseUp.
    if (click && target->OnClick) {
        auto handler = target->OnClick;
        Application->Dispatch([&] { handler(target); });
    }
    if (target->OnMouseUp) {
        auto handler = target->OnMouseUp;
        Application->Dispatch(
            [&] { handler(target, button, shift, screen.x - r.left, screen.y - r.top); });
    }
}

void MouseRouter::Reset() {
    m_capture = nullptr;
    m_held = 0;
}

void MouseRouter::Forget(const TControl* control) {
    if (m_capture == control)
        Reset();
}

} // namespace qw
