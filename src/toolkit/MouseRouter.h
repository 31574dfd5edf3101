// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Delivers pointer events: to the topmost visible component under the pointer, with capture
// from a press of any button until every button pressed since is released, and left-button
// clicks only where press and release meet.
#include "toolkit/Types.h"

#include <functional>

namespace qw {

class TControl;
class TForm;

class MouseRouter {
public:
    // `windowAt` returns the form that takes the pointer at a screen point, or null.
    explicit MouseRouter(std::function<TForm*(Point)> windowAt);

    void Move(Point screen, TShiftState shift);
    void Down(Point screen, MouseButton button, TShiftState shift);
    void Up(Point screen, MouseButton button, TShiftState shift);
    // Forgets capture and the pending click (a modal window opened or closed).
    void Reset();
    // Forgets a control that is going away.
    void Forget(const TControl* control);

    TControl* Captured() const { return m_capture; }
    TControl* ControlAt(Point screen) const;

private:
    std::function<TForm*(Point)> m_windowAt;
    TControl* m_capture = nullptr;
    unsigned m_held = 0; // the buttons pressed on m_capture and not yet released
};

} // namespace qw
