// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlFatalSignals.h"

#include "backend/sdl/SdlPlatform.h"

#include <SDL.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>

namespace qw {

namespace {

SdlPlatform* g_instance = nullptr;
HHOOK g_sessionWatch = nullptr;

void Restore() {
    if (g_instance)
        g_instance->RestoreDesktop();
}

// The display's own mode, put back by the system itself (its registered mode, which a temporary
// switch leaves as it was): usable where SDL is not, inside a crash that may hold the heap's
// lock, or while SDL is dispatching a window message.
void RestoreThroughSystem() {
    if (g_instance)
        ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
}

// A crash: the reader's desktop must not stay at 1024x768 after it.
LONG WINAPI Crashed(EXCEPTION_POINTERS*) {
    RestoreThroughSystem();
    return EXCEPTION_CONTINUE_SEARCH;
}

// abort(), and with it std::terminate: the C runtime ends the process without the exception
// filter.
void Aborted(int sig) {
    RestoreThroughSystem();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Ctrl+C or a closed console, where the program has one.
BOOL WINAPI ConsoleEvent(DWORD) {
    Restore();
    return FALSE; // and then the system's own handling, which ends the process
}

// The session ends (logoff, shutdown): the system asks every window with WM_QUERYENDSESSION,
// tells it with WM_ENDSESSION and may end the process as soon as that has returned. Both are
// sent to the window procedure directly, past SDL's queue and its message hook (which sees
// only the messages posted to the queue), so a hook on this thread's window procedures sees
// them, SDL's own procedure left in place. What the end needs is done before the message
// returns: the desktop's mode comes back; and should the system let the program run on, the
// magazine closes as by its exit.
LRESULT CALLBACK SessionWatch(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == WM_ENDSESSION && sent->wParam) {
            RestoreThroughSystem();
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void GuardDesktopMode(SdlPlatform* platform) {
    g_instance = platform;
    SetUnhandledExceptionFilter(Crashed);
    std::signal(SIGABRT, Aborted);
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
    std::atexit(Restore);
    // The thread that made the window receives its messages.
    if (!g_sessionWatch)
        g_sessionWatch =
            SetWindowsHookExW(WH_CALLWNDPROC, SessionWatch, nullptr, GetCurrentThreadId());
}

void ReleaseDesktopModeGuard() {
    g_instance = nullptr;
    if (g_sessionWatch)
        UnhookWindowsHookEx(g_sessionWatch);
    g_sessionWatch = nullptr;
}

} // namespace qw
