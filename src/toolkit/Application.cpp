// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Application.h"

#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/MessageDialog.h"
#include "toolkit/Timer.h"

#include <algorithm>
#include <new>

namespace qw {

// Runs the program's event loop: ProcessUntil fires due timers, presents changes, waits for input
// and routes it to the mouse router or the active form. RunModal runs the same loop nested, so the
// termination flag, modal stack and last present time are shared by the levels. Wheel, key and
// timer handlers run through Dispatch, which turns exceptions other than ProgramHalt into an error
// box. Changes are recomposed after each event or timer, while PresentWhenDue holds their showing
// back to the display's refresh.
TApplication* Application = nullptr;

void Halt(int exitCode) {
    throw ProgramHalt{exitCode};
}

TApplication::TApplication(Platform& platform)
    : m_platform(platform), m_compositor([this] { return ShownForms(); }),
      m_mouse([this](Point p) -> TForm* {
          // While a modal window is open only it takes the pointer.
          if (!m_modalStack.empty()) {
              TForm* top = m_modalStack.back();
              return top->ScreenRect().Contains(p) ? top : nullptr;
          }
          // Walks from the top of the z-order down, so the uppermost form under the pointer wins.
          for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
              if ((*it)->Visible() && (*it)->ScreenRect().Contains(p))
                  return *it;
          return nullptr;
      }) {
    Application = this;
    m_compositor.SetScreenMemory([this] { return m_platform.ScreenMemory(); });
}

TApplication::~TApplication() {
    // Forms go first, newest first, while the application still knows them.
    while (!m_ownedForms.empty())
        m_ownedForms.pop_back();
    Application = nullptr;
}

void TApplication::RegisterForm(TForm* form) {
    m_forms.push_back(form);
}

// Drops the form from each list that holds a raw pointer to it, and resets the mouse router.
void TApplication::UnregisterForm(TForm* form) {
    std::erase(m_forms, form);
    std::erase(m_modalStack, form);
    if (m_mainForm == form)
        m_mainForm = nullptr;
    m_mouse.Reset();
}

void TApplication::RegisterTimer(TTimer* timer) {
    m_timers.push_back(timer);
}
void TApplication::UnregisterTimer(TTimer* timer) {
    std::erase(m_timers, timer);
}

void TApplication::ControlVisibilityChanged(TControl* control) {
    if (!control->Visible())
        m_mouse.Forget(control);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    TForm* raw = form.get();
    // Ownership and the main-form choice are settled before OnCreate runs, so the handler can
    // already use MainForm() and a failure in it leaves the form in place.
    m_ownedForms.push_back(std::move(form));
    if (!m_mainForm)
        m_mainForm = raw;
    if (raw->OnCreate)
        Dispatch([&] { raw->OnCreate(raw); });
}

void TApplication::RaiseForm(TForm* form) {
    auto it = std::find(m_forms.begin(), m_forms.end(), form);
    if (it == m_forms.end())
        return;
    m_forms.erase(it);
    // The back of m_forms is the top of the z-order.
    m_forms.push_back(form);
    form->Invalidate();
}

std::vector<TForm*> TApplication::ShownForms() const {
    std::vector<TForm*> shown;
    for (TForm* f : m_forms)
        if (f->Visible())
            shown.push_back(f);
    return shown;
}

TForm* TApplication::ActiveForm() const {
    return m_modalStack.empty() ? m_mainForm : m_modalStack.back();
}

std::string TApplication::ErrorBoxText(const std::string& message) {
    // "Disk full" gains a full stop, while "Done!" stays as it is because '!' sorts below '.'. The
    // unsigned cast makes bytes above 127 count as high where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void TApplication::ShowException(const std::string& message) {
    MessageDialog::ShowError(Title, ErrorBoxText(message));
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    std::string message;
    try {
        handler();
        return;
    } catch (const ProgramHalt&) {
        // ProgramHalt does not derive from std::exception, so without this clause the catch-all
        // would swallow it and the program would go on.
        throw;
    } catch (const std::bad_alloc&) {
        message = "Out of memory";
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unexpected failure";
    }
    // Runs after the catch blocks have ended, so the caught exception is already released when the
    // box opens.
    ShowException(message);
}

int TApplication::Run() {
    if (!m_mainForm || m_terminated)
        return 0;
    m_platform.SetTitle(Title);
    m_mainForm->Show();
    EnsureScreenShown();
    // The main window's first frame is the whole screen.
    m_compositor.PresentWhole();
    // The condition is never true, so this loop ends only through Terminate() or an exception such
    // as ProgramHalt.
    ProcessUntil([] { return false; });
    return 0;
}

void TApplication::EnsureScreenShown() {
    if (m_screenShown)
        return;
    m_screenShown = true;
    m_platform.SetTitle(Title);
    m_platform.ShowScreen(true);
    m_compositor.PresentWhole();
}

int TApplication::RunModal(TForm& form) {
    m_mouse.Reset();
    // A result left from an earlier run would end the loop at once.
    form.SetModalResult(mrNone);
    form.m_modal = true; // Close() now ends the modal state instead of hiding
    form.Show();
    RaiseForm(&form);
    m_modalStack.push_back(&form);
    // A box that start-up opens before the main window is shown must still be seen: on the
    // screen alone, black around it.
    EnsureScreenShown();
    // A destructor does the clean-up so that it also happens when ProgramHalt unwinds through the
    // loop.
    struct Leave {
        TApplication& app;
        TForm& form;
        ~Leave() {
            std::erase(app.m_modalStack, &form);
            form.m_modal = false;
            form.Hide();
            app.m_mouse.Reset();
        }
    } leave{*this, form};
    ProcessUntil([&] { return form.ModalResult() != mrNone; });
    return form.ModalResult();
}

void TApplication::ProcessUntil(const std::function<bool()>& done) {
    // Events already queued behind the first are one batch, handled before anything is
    // presented; a bound keeps a flood of input from holding the screen back.
    constexpr int kMaxBatch = 64;
    while (!m_terminated && !done()) {
        FireDueTimers();
        PresentWhenDue();
        // Checked again because a timer handler may have finished the loop's purpose; waiting now
        // could block with nothing left to wait for.
        if (m_terminated || done())
            break;
        InputEvent event;
        if (m_platform.WaitEvent(event, NextDeadline())) {
            HandleInput(event);
            ComposeChanges();
            // A deadline of the current tick turns the wait into a poll that takes only events
            // already queued. Counting starts at 1 because the first event is handled above, so a
            // batch holds at most 64.
            for (int n = 1; n < kMaxBatch && !m_terminated && !done() &&
                            m_platform.WaitEvent(event, m_platform.TickCount());
                 ++n) {
                HandleInput(event);
                ComposeChanges();
            }
            PresentWhenDue();
        }
    }
    // Ignores the refresh interval, so changes still held back are not left unshown when the loop
    // ends.
    Flush();
}

void TApplication::ComposeChanges() {
    m_compositor.ComposePending();
}

void TApplication::PresentWhenDue() {
    ComposeChanges();
    if (!m_compositor.HasChanges())
        return;
    const uint32_t interval = m_platform.PresentIntervalMs();
    // Unsigned subtraction stays right across the clock's wrap. With an interval of 16 and a
    // present at tick 100, tick 110 is held back and NextDeadline wakes the loop at 116.
    if (interval != 0 && m_presented && m_platform.TickCount() - m_lastPresentTick < interval)
        return;
    Flush();
}

std::optional<uint32_t> TApplication::NextDeadline() const {
    std::optional<uint32_t> next;
    uint32_t now = m_platform.TickCount();
    // A present held back for the display's refresh.
    if (const uint32_t interval = m_platform.PresentIntervalMs();
        interval != 0 && m_presented && m_compositor.HasChanges())
        next = m_lastPresentTick + interval;
    for (const TTimer* t : m_timers) {
        if (!t->Enabled() || t->Interval() == 0 || !t->OnTimer)
            continue;
        // The signed difference orders ticks across the wrap, provided they lie less than 2^31 ms
        // apart: 5 minus 0xFFFFFFF0 is 21, so 5 counts as later.
        if (!next || int32_t(t->DeadlineTick() - *next) < 0)
            next = t->DeadlineTick();
    }
    // An overdue deadline becomes the current tick, so the wait returns without delay. With no
    // deadline at all the result is empty and the loop sleeps until input arrives.
    if (next && int32_t(*next - now) < 0)
        next = now;
    return next;
}

void TApplication::FireDueTimers() {
    // Each due timer fires once per pass, earliest deadline first.
    std::vector<TTimer*> fired;
    // The list is searched afresh after each handler, since handlers may add, remove or disable
    // timers. The fired list keeps a timer that is due again already from holding up input.
    for (;;) {
        uint32_t now = m_platform.TickCount();
        TTimer* due = nullptr;
        for (TTimer* t : m_timers) {
            if (!t->Enabled() || t->Interval() == 0 || !t->OnTimer)
                continue;
            if (std::find(fired.begin(), fired.end(), t) != fired.end())
                continue;
            if (int32_t(now - t->DeadlineTick()) < 0)
                continue;
            if (!due || int32_t(t->DeadlineTick() - due->DeadlineTick()) < 0)
                due = t;
        }
        if (!due || m_terminated)
            return;
        fired.push_back(due);
        due->Rearm(now);
        // A copy, so the function being run stays alive if the handler replaces OnTimer.
        auto handler = due->OnTimer;
        Dispatch([&] { handler(due); });
        ComposeChanges();
    }
}

void TApplication::HandleInput(const InputEvent& event) {
    TForm* active = ActiveForm();
    switch (event.type) {
    case InputEvent::Type::MouseMove:
        m_mouse.Move(event.pos, event.shift);
        break;
    case InputEvent::Type::MouseDown:
        m_mouse.Down(event.pos, event.button, event.shift);
        break;
    case InputEvent::Type::MouseUp:
        m_mouse.Up(event.pos, event.button, event.shift);
        break;
    case InputEvent::Type::Wheel: {
        if (!active)
            break;
        // Partial notches add up across events: three deltas of 50 make 150, which gives one step
        // up and leaves 30 for later.
        m_wheelAccumulator += event.wheelDelta;
        while (m_wheelAccumulator >= 120 || m_wheelAccumulator <= -120) {
            bool up = m_wheelAccumulator > 0;
            m_wheelAccumulator += up ? -120 : 120;
            auto handler = up ? active->OnMouseWheelUp : active->OnMouseWheelDown;
            if (handler) {
                bool handled = false;
                Dispatch([&] { handler(active, event.shift, event.pos, handled); });
            }
            // Remaining steps must not go to a form that the handler has just covered with a modal
            // window or closed.
            if (m_terminated || ActiveForm() != active)
                break;
        }
        break;
    }
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp: {
        if (!active)
            break;
        auto handler =
            event.type == InputEvent::Type::KeyDown ? active->OnKeyDown : active->OnKeyUp;
        if (handler) {
            uint16_t key = uint16_t(event.key);
            Dispatch([&] { handler(active, key, event.shift); });
        }
        break;
    }
    case InputEvent::Type::Quit:
        // Quit goes to the main form even while a modal window is active.
        if (m_mainForm)
            Dispatch([&] { m_mainForm->Close(); });
        else
            Terminate();
        break;
    case InputEvent::Type::Wake:
        break;
    }
}

void TApplication::Flush() {
    const uint64_t before = m_compositor.Presents();
    m_compositor.Flush(m_platform);
    // The time is recorded only if something was really presented, so an empty flush does not
    // delay the next present.
    if (m_compositor.Presents() != before) {
        m_lastPresentTick = m_platform.TickCount();
        m_presented = true;
    }
}

} // namespace qw
