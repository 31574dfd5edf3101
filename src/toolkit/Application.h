// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The application object: the event loop (also nested, for modal windows), the timers, input
// dispatch and the failure convention's dispatcher.
#include "toolkit/Compositor.h"
#include "toolkit/MouseRouter.h"
#include "toolkit/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qw {

class TForm;
class TTimer;
class TControl;

// Thrown by Halt(): ends the program at once with an exit code, past every handler.
struct ProgramHalt {
    int exitCode = 0;
};
[[noreturn]] void Halt(int exitCode);

class TApplication {
public:
    explicit TApplication(Platform& platform);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Title;

    // Creates a form; `ref` is set before its OnCreate runs. The first form is the main form.
    // A failure inside OnCreate follows the failure convention and the form still exists.
    template <class T> T* CreateForm(T*& ref) {
        auto owned = std::make_unique<T>();
        ref = owned.get();
        AdoptForm(std::move(owned));
        return ref;
    }

    // Shows the main form and runs the event loop until it closes. Returns the exit code.
    int Run();
    // Ends every running loop.
    void Terminate() { m_terminated = true; }

    // Runs a handler under the failure convention: an exception shows the error box and the
    // program goes on. ProgramHalt passes through.
    void Dispatch(const std::function<void()>& handler);
    void ShowException(const std::string& message);
    // The error box's text: the message, plus a full stop when its last character is above '.'.
    static std::string ErrorBoxText(const std::string& message);

    int RunModal(TForm& form);
    // Processes events and timers until `done` returns true (or the program terminates).
    void ProcessUntil(const std::function<bool()>& done);

    TForm* MainForm() const { return m_mainForm; }
    // The form that takes keys and the mouse: the topmost modal window, else the main form.
    TForm* ActiveForm() const;
    // Shown modal windows, innermost last (message boxes and the about box alike).
    const std::vector<TForm*>& ModalStack() const { return m_modalStack; }
    // Shown top-level windows, bottom first.
    std::vector<TForm*> ShownForms() const;
    // The screen the toolkit draws and places windows on: 1024x768 whatever the display's mode
    // (the backend fits it onto the display).
    DisplayMode ScreenSize() const { return {kScreenWidth, kScreenHeight, 0}; }

    // The compositor that owns the screen image: invalidation, recomposition and presenting.
    Compositor& GetCompositor() { return m_compositor; }
    Platform& GetPlatform() { return m_platform; }
    MouseRouter& Mouse() { return m_mouse; }

    // Bookkeeping used by forms, timers and controls.
    void RegisterForm(TForm* form);
    void UnregisterForm(TForm* form);
    void RegisterTimer(TTimer* timer);
    void UnregisterTimer(TTimer* timer);
    void ControlVisibilityChanged(TControl* control);
    void AdoptForm(std::unique_ptr<TForm> form);
    void RaiseForm(TForm* form);

private:
    // Has the backend show the screen, repainted whole, the first time anything is to be seen
    // on it: the main window, or a message box that start-up opens before it.
    void EnsureScreenShown();
    void FireDueTimers();
    std::optional<uint32_t> NextDeadline() const;
    void HandleInput(const InputEvent& event);
    // Recomposes what the last handler changed; presents nothing.
    void ComposeChanges();
    // Presents what changed, unless the display presented less than a refresh ago (then the
    // loop wakes for it when that refresh has passed).
    void PresentWhenDue();
    void Flush();

    Platform& m_platform;
    Compositor m_compositor;
    MouseRouter m_mouse;
    std::vector<std::unique_ptr<TForm>> m_ownedForms;
    std::vector<TForm*> m_forms; // z-order, bottom first
    std::vector<TForm*> m_modalStack;
    std::vector<TTimer*> m_timers;
    TForm* m_mainForm = nullptr;
    bool m_terminated = false;
    bool m_screenShown = false;
    uint32_t m_lastPresentTick = 0;
    bool m_presented = false; // m_lastPresentTick holds a present's time
    int m_wheelAccumulator = 0;
};

// The one application object while it exists.
extern TApplication* Application;

} // namespace qw
