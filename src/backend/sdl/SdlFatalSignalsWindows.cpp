// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlFatalSignals.h"

#include "backend/sdl/SdlPlatform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <cstdlib>

namespace qw {

namespace {

SdlPlatform* g_instance = nullptr;

void Restore() {
    if (g_instance)
        g_instance->RestoreDesktop();
}

// A crash: the reader's desktop must not stay at 1024x768 after it.
LONG WINAPI Crashed(EXCEPTION_POINTERS*) {
    Restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

// Ctrl+C, a closed console, a logoff or a shutdown reaching the program through its console.
BOOL WINAPI ConsoleEvent(DWORD) {
    Restore();
    return FALSE; // and then the system's own handling, which ends the process
}

// The session ends (logoff, shutdown): the window hears of it only by WM_ENDSESSION, which is
// sent to its procedure directly, past SDL's event queue; the process may end right after it.
WNDPROC g_sdlProcedure = nullptr;
LRESULT CALLBACK SessionWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENDSESSION && wParam)
        Restore();
    return CallWindowProcW(g_sdlProcedure, window, message, wParam, lParam);
}

} // namespace

void GuardDesktopMode(SdlPlatform* platform) {
    g_instance = platform;
    SetUnhandledExceptionFilter(Crashed);
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
    std::atexit(Restore);
}

void WatchSessionEnd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
        return;
    HWND hwnd = info.info.win.window;
    if (g_sdlProcedure)
        return;
    g_sdlProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SessionWatch)));
}

void ReleaseDesktopModeGuard() {
    g_instance = nullptr;
}

} // namespace qw
