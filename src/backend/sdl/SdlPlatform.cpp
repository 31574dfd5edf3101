// SPDX-License-Identifier: GPL-2.0-or-later
// The platform's start and end, the window itself, and what does not belong to one concern;
// input, video, display modes, the sound device and fatal signals have files of their own.
#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/PulseOutput.h"
#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlFatalSignals.h"
#include "backend/sdl/SdlQuiet.h"
#include "backend/sdl/SdlWayland.h"
#include "backend/sdl/SdlWindowManager.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace qw {

namespace {

// Whether SDL will try its Wayland driver first: asked for by name, or no X display to try.
bool WaylandFirst() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return std::strncmp(asked, "wayland", 7) == 0 && (asked[7] == 0 || asked[7] == ',');
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && wayland && *wayland;
}

std::string SdlReason() {
    const char* e = SDL_GetError();
    return e && *e ? e : "SDL gave no reason";
}

} // namespace

SdlPlatform::SdlPlatform() {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SkipUnreachableWayland();
    // A borderless full-screen window needs no decorations drawn by the program: plain
    // xdg-shell, without libdecor (which also prints to the terminal where it has no plugin).
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    if (WaylandFirst() && WaylandCompositorHasSeat() == false) {
        // SDL 2.26's Wayland driver crashes on a compositor without a seat. Where X is there
        // too, it serves; otherwise there is nothing to read the magazine with.
        const char* x = std::getenv("DISPLAY");
        if (!(x && *x)) {
            Fail("Quartzwell: SDL's wayland video driver cannot be used: the compositor offers "
                 "no seat (no keyboard, no pointer)");
            return;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // One driver asked for is named; a list (every driver but Wayland) is SDL's own search.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        const bool one = asked && *asked && !std::strchr(asked, ',');
        Fail(std::string("Quartzwell: cannot open the display: SDL's ") +
             (one ? std::string(asked) + " video driver" : "video drivers") +
             " could not start: " + SdlReason());
        return;
    }
    // Without a display SDL falls back to drivers that draw nowhere; a reader would get a
    // program running unseen. Only a driver asked for by name may be one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    m_driver = driver ? driver : "";
    const bool invisible = m_driver == "offscreen" || m_driver == "dummy";
    if (invisible && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_Quit();
        return;
    }
    // X draws the window surface itself, no GL context needed; other drivers choose.
    if (m_driver == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Xwayland's modes are the compositor scaling the window, never the output's own. Older
    // Xwayland names its outputs XWAYLAND0 and on; newer ones are asked once the window is
    // there.
    const char* name = SDL_GetDisplayName(0);
    m_xwayland = m_driver == "x11" && name && std::strncmp(name, "XWAYLAND", 8) == 0;
    m_ready = true;
    if (!OpenWindow()) {
        m_ready = false;
        if (m_window)
            SDL_DestroyWindow(m_window);
        m_window = nullptr;
        SDL_Quit();
        return;
    }
    if (m_driver == "x11" && !m_xwayland)
        m_xwayland = ServedByXwayland(m_window);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        m_desktop = {mode.w, mode.h, mode.refresh_rate};
    GuardDesktopMode(this);
}

void SdlPlatform::Fail(const std::string& what) {
    m_failure = what;
    m_ready = false;
}

bool SdlPlatform::OpenWindow() {
    EnsureWindow();
    if (!m_window) {
        Fail("Quartzwell: SDL's " + m_driver + " video driver gives no window: " + SdlReason());
        return false;
    }
    std::string why;
    if (m_driver == "wayland") {
        m_wayland = WaylandPresenter::Open(m_window, why);
        if (!m_wayland) {
            Fail("Quartzwell: SDL's wayland video driver gives a window that cannot be drawn "
                 "on: " +
                 why);
            return false;
        }
        return true;
    }
    if (!SDL_GetWindowSurface(m_window)) {
        Fail("Quartzwell: SDL's " + m_driver +
             " video driver gives the window no surface to draw into: " + SdlReason());
        return false;
    }
    return true;
}

SdlPlatform::~SdlPlatform() {
    RestoreDesktop();
    m_wayland.reset();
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
    // On Wayland the screen is scaled into the window's real pixels (a scaled output's too).
    const Uint32 highDpi = m_driver == "wayland" ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
    m_window = SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kScreenWidth, kScreenHeight,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | highDpi);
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
        // Mapped, not raised: a raise asks the window manager to activate the window with no
        // input time to give, which it may refuse or complain about; a new window is on top.
        SDL_ShowWindow(m_window);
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
    // The sound server directly, unless SDL is told to use another driver; SDL's drivers where
    // no server answers (plain ALSA, another system).
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || !*driver || std::strncmp(driver, "pulse", 5) == 0) {
        static std::atomic<bool> first{true};
        const bool atStart = first.exchange(false);
        PulseOpened pulse = OpenPulseOutput();
        if (pulse.serverAnswered) {
            // Start-up's failure is told on the terminal, as SDL's drivers' is.
            if (!pulse.output && atStart)
                std::fprintf(stderr, "Quartzwell: no sound device could be opened (the sound "
                                     "server has no output); the magazine runs silently\n");
            return std::move(pulse.output);
        }
    }
    return OpenSdlAudioOutput();
}

} // namespace qw
