// SPDX-License-Identifier: GPL-2.0-or-later
// The platform's start and end, the window itself, and what does not belong to one concern;
// input, video, display modes, the sound device and fatal signals have files of their own.
#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlFatalSignals.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

namespace qw {

void SdlPlatform::PrepareEnvironment() {
    // We read keys, never composed text, so X's input method needs no compose table: without
    // this it parses the locale's (thousands of lines, a sixth of start-up) each time. A
    // table the user chose is left alone. It stays set: unsetting it later would race with
    // threads reading the environment, and nothing else reads it.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Where no session bus can be found (no address given, none at the usual place), libdbus
    // would fork and exec dbus-launch to look for one when SDL opens the display: a tenth of
    // start-up, and perhaps a bus daemon left behind. There, say at once that there is none.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string bus = runtime && *runtime ? std::string(runtime) + "/bus" : "";
        if (bus.empty() || access(bus.c_str(), F_OK) != 0)
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
}

SdlPlatform::SdlPlatform() {
    // The window surface path: no GL context, only changed rectangles sent to the display.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return;
    // Without a display SDL falls back to drivers that draw nowhere; a reader would get a
    // program running unseen. Only a driver asked for by name may be one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_Quit();
        return;
    }
    m_ready = true;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        m_desktop = {mode.w, mode.h, mode.refresh_rate};
    GuardDesktopMode(this);
}

SdlPlatform::~SdlPlatform() {
    RestoreDesktop();
    if (m_window)
        SDL_DestroyWindow(m_window);
    ReleaseDesktopModeGuard();
    if (m_ready)
        SDL_Quit();
}

uint32_t SdlPlatform::TickCount() {
    return SDL_GetTicks();
}

Point SdlPlatform::CursorPos() {
    return m_cursor;
}

void SdlPlatform::EnsureWindow() {
    if (m_window || !m_ready)
        return;
    NewScreenGeneration();
    m_window =
        SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth, kScreenHeight, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    UpdateLayout();
}

void SdlPlatform::ShowScreen(bool shown) {
    EnsureWindow();
    if (!m_window)
        return;
    NewScreenGeneration();
    if (shown) {
        // Shown before any mode was asked for (a start-up message): the screen covers the
        // desktop, black around the picture, as where the display cannot switch.
        if (!m_asked)
            CoverDesktop();
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    } else {
        SDL_HideWindow(m_window);
    }
    UpdateLayout();
    PresentAll();
}

void SdlPlatform::SetTitle(const std::string& title) {
    m_title = title;
    if (m_window)
        SDL_SetWindowTitle(m_window, title.c_str());
}

void SdlPlatform::SetIcon(std::function<WindowIcon()> make) {
    m_pendingIcon = std::move(make);
    if (m_presented)
        ApplyIcon();
}

void SdlPlatform::ApplyIcon() {
    EnsureWindow();
    if (!m_window || !m_pendingIcon)
        return;
    WindowIcon icon = std::exchange(m_pendingIcon, nullptr)();
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.argb.size() != size_t(icon.width) * size_t(icon.height))
        return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
        SDL_SetWindowIcon(m_window, s);
        SDL_FreeSurface(s);
    }
}

std::unique_ptr<AudioOutput> SdlPlatform::OpenAudioOutput() {
    return OpenSdlAudioOutput();
}

} // namespace qw
