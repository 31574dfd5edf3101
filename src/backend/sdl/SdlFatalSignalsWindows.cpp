// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlFatalSignals.h"

#include "backend/sdl/SdlPlatform.h"

#include <windows.h>

#include <cstdlib>

namespace qw {

namespace {

SdlPlatform* g_instance = nullptr;

void Restore() {
    if (g_instance)
        g_instance->RestoreDesktop();
}

// A crash: the reader's desktop must not stay at 1024x768 after it. The crash may have come
// inside the heap, with its lock held: so not through SDL, which allocates, but the system's own
// call that puts the display's registered mode back.
LONG WINAPI Crashed(EXCEPTION_POINTERS*) {
    if (g_instance)
        ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Ctrl+C or a closed console, where the program has one.
BOOL WINAPI ConsoleEvent(DWORD) {
    Restore();
    return FALSE; // and then the system's own handling, which ends the process
}

} // namespace

void GuardDesktopMode(SdlPlatform* platform) {
    g_instance = platform;
    SetUnhandledExceptionFilter(Crashed);
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
    std::atexit(Restore);
}

void ReleaseDesktopModeGuard() {
    g_instance = nullptr;
}

} // namespace qw
