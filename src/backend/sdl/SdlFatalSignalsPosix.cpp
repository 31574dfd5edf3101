// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlFatalSignals.h"

#include "backend/sdl/SdlPlatform.h"

#include <csignal>
#include <cstdlib>

namespace qw {

namespace {

SdlPlatform* g_instance = nullptr;

void FatalSignal(int sig) {
    // Best effort: the reader's desktop must not stay at 1024x768 after a crash.
    if (g_instance)
        g_instance->RestoreDesktop();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

void GuardDesktopMode(SdlPlatform* platform) {
    g_instance = platform;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, FatalSignal);
    std::atexit([] {
        if (g_instance)
            g_instance->RestoreDesktop();
    });
}

void ReleaseDesktopModeGuard() {
    g_instance = nullptr;
}

} // namespace qw
