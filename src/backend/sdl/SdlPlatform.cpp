#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlKeys.h"
#include "system/KeyRepeats.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

unsigned ShiftState(Uint16 mod, Uint32 buttons) {
    unsigned s = 0;
    if (mod & KMOD_SHIFT)
        s |= ssShift;
    if (mod & KMOD_CTRL)
        s |= ssCtrl;
    if (mod & KMOD_ALT)
        s |= ssAlt;
    if (buttons & SDL_BUTTON_LMASK)
        s |= ssLeft;
    if (buttons & SDL_BUTTON_RMASK)
        s |= ssRight;
    if (buttons & SDL_BUTTON_MMASK)
        s |= ssMiddle;
    return s;
}

} // namespace

SdlPlatform::SdlPlatform() {
    // The window surface path: no GL context, only changed rectangles sent to the display.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // We read keys, never composed text, so X's input method needs no compose table: without
    // this it parses the locale's (thousands of lines, a sixth of start-up) each time. A
    // table the user chose is left alone. Runs before the program starts any other thread.
    const bool emptyCompose =
        !std::getenv("XCOMPOSEFILE") && setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
    int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (emptyCompose)
        unsetenv("XCOMPOSEFILE");
    if (started != 0)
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
    g_instance = this;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, FatalSignal);
    std::atexit([] {
        if (g_instance)
            g_instance->RestoreDesktop();
    });
}

SdlPlatform::~SdlPlatform() {
    RestoreDesktop();
    if (m_window)
        SDL_DestroyWindow(m_window);
    g_instance = nullptr;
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
    m_window =
        SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth, kScreenHeight, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    UpdateLayout();
}

void SdlPlatform::UpdateLayout() {
    if (!m_window)
        return;
    // The surface, not the window's nominal size: it is what we draw into.
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return;
    int w = surface->w, h = surface->h;
    m_letterbox = !(w == kScreenWidth && h == kScreenHeight);
    if (!m_letterbox || w <= 0 || h <= 0) {
        m_dest = {0, 0, kScreenWidth, kScreenHeight};
        return;
    }
    // Scale to fit, keeping the 4:3 shape, centred with black bars.
    int64_t dw = w, dh = int64_t(w) * kScreenHeight / kScreenWidth;
    if (dh > h) {
        dh = h;
        dw = int64_t(h) * kScreenWidth / kScreenHeight;
    }
    m_dest = Rect::FromSize(int((w - dw) / 2), int((h - dh) / 2), int(dw), int(dh));
}

Point SdlPlatform::MapPointer(int x, int y) const {
    if (!m_letterbox || m_dest.Empty())
        return {x, y};
    auto map = [](int v, int origin, int extent, int size) {
        int64_t d = int64_t(v - origin) * size;
        return int(d >= 0 ? d / extent : (d - extent + 1) / extent);
    };
    return {map(x, m_dest.left, m_dest.Width(), kScreenWidth),
            map(y, m_dest.top, m_dest.Height(), kScreenHeight)};
}

bool SdlPlatform::Translate(const SDL_Event& e, InputEvent& out) {
    switch (e.type) {
    case SDL_QUIT:
        out = InputEvent(InputEvent::Type::Quit);
        return true;
    case SDL_AUDIODEVICEREMOVED:
        // The engine goes on silently and reopens a device in the background; the reader
        // sees nothing of it.
        if (!e.adevice.iscapture)
            SdlAudioDeviceRemoved(e.adevice.which);
        return false;
    case SDL_MOUSEMOTION:
        out = InputEvent(InputEvent::Type::MouseMove);
        m_cursor = out.pos = MapPointer(e.motion.x, e.motion.y);
        out.shift = ShiftState(SDL_GetModState(), e.motion.state);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton b;
        if (e.button.button == SDL_BUTTON_LEFT)
            b = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            b = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            b = MouseButton::Middle;
        else
            return false;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        out = InputEvent(down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp);
        out.button = b;
        m_cursor = out.pos = MapPointer(e.button.x, e.button.y);
        out.shift = ShiftState(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
        // A press of any button keeps the pointer ours until every button is up again, even
        // off the window (the toolkit's capture needs the release wherever it happens).
        const unsigned bit = 1u << unsigned(b);
        m_buttonsHeld = down ? m_buttonsHeld | bit : m_buttonsHeld & ~bit;
        SDL_CaptureMouse(m_buttonsHeld != 0 ? SDL_TRUE : SDL_FALSE);
        return true;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.y == 0)
            return false;
        out = InputEvent(InputEvent::Type::Wheel);
        out.wheelDelta =
            (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
        out.pos = m_cursor;
        out.shift = ShiftState(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        out = KeyEvent(e);
        out.shift = ShiftState(e.key.keysym.mod, SDL_GetMouseState(nullptr, nullptr));
        return true;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED) {
            UpdateLayout();
            PresentAll();
        }
        return false;
    default:
        return false;
    }
}

bool SdlPlatform::WaitEvent(InputEvent& event, std::optional<uint32_t> deadlineTick) {
    if (!m_ready) {
        // No display: nothing will ever arrive; sleep until the deadline.
        if (deadlineTick) {
            int32_t wait = int32_t(*deadlineTick - TickCount());
            if (wait > 0)
                SDL_Delay(Uint32(wait));
            return false;
        }
        event = InputEvent(InputEvent::Type::Quit);
        return true;
    }
    for (;;) {
        SDL_Event e;
        int got;
        if (deadlineTick) {
            int32_t wait = int32_t(*deadlineTick - TickCount());
            if (wait <= 0)
                got = SDL_PollEvent(&e);
            else
                got = SDL_WaitEventTimeout(&e, wait);
        } else {
            got = SDL_WaitEvent(&e);
        }
        if (!got) {
            if (deadlineTick && int32_t(TickCount() - *deadlineTick) >= 0)
                return false;
            if (!deadlineTick)
                continue;
            continue;
        }
        if (!Translate(e, event))
            continue;
        if (event.type == InputEvent::Type::KeyDown && event.repeat && !DropQueuedRepeats(event))
            continue;
        return true;
    }
}

InputEvent SdlPlatform::KeyEvent(const SDL_Event& e) {
    InputEvent out(e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
    out.key = VirtualKeyFor(e.key.keysym);
    out.repeat = e.type == SDL_KEYDOWN && e.key.repeat != 0;
    return out;
}

bool SdlPlatform::DropQueuedRepeats(const InputEvent& repeat) {
    // What the keyboard sent while the last handler ran is in the queue now.
    SDL_PumpEvents();
    RepeatFilter filter(repeat);
    SDL_FilterEvents(
        [](void* user, SDL_Event* e) -> int {
            if (e->type != SDL_KEYDOWN && e->type != SDL_KEYUP)
                return 1;
            return static_cast<RepeatFilter*>(user)->Keep(KeyEvent(*e)) ? 1 : 0;
        },
        &filter);
    return filter.HandOut();
}

namespace {

int64_t RealtimeNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

void SdlPlatform::Present(const Framebuffer& screen, std::span<const Rect> rects) {
    m_lastScreen = &screen;
    EnsureWindow();
    if (!m_window)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return;
    if (m_surfaceW != surface->w || m_surfaceH != surface->h) {
        m_surfaceW = surface->w;
        m_surfaceH = surface->h;
        UpdateLayout();
        if (m_letterbox) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(m_window);
            Rect all{0, 0, kScreenWidth, kScreenHeight};
            rects = std::span<const Rect>(&all, 1);
            Present(screen, rects);
            return;
        }
    }
    bool direct = surface->format->BytesPerPixel == 4 && !m_letterbox;
    std::vector<SDL_Rect> out;
    SDL_LockSurface(surface);
    for (const Rect& r : rects) {
        if (r.Empty())
            continue;
        if (direct) {
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch +
                                size_t(r.left) * 4,
                            &screen.pixels[size_t(y) * screen.width + r.left],
                            size_t(r.Width()) * 4);
            out.push_back({r.left, r.top, r.Width(), r.Height()});
            continue;
        }
        // Letterboxed: scale the rectangle in software into its place on the window.
        Rect d{m_dest.left + int(int64_t(r.left) * m_dest.Width() / kScreenWidth),
               m_dest.top + int(int64_t(r.top) * m_dest.Height() / kScreenHeight),
               m_dest.left +
                   int((int64_t(r.right) * m_dest.Width() + kScreenWidth - 1) / kScreenWidth),
               m_dest.top +
                   int((int64_t(r.bottom) * m_dest.Height() + kScreenHeight - 1) / kScreenHeight)};
        d = d.Intersect({0, 0, surface->w, surface->h}).Intersect(m_dest);
        for (int y = d.top; y < d.bottom; ++y) {
            int sy = int(int64_t(y - m_dest.top) * kScreenHeight / m_dest.Height());
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    size_t(y) * surface->pitch);
            for (int x = d.left; x < d.right; ++x) {
                int sx = int(int64_t(x - m_dest.left) * kScreenWidth / m_dest.Width());
                uint32_t p = screen.pixels[size_t(sy) * screen.width + sx];
                row[x] = SDL_MapRGB(surface->format, Uint8(p >> 16), Uint8(p >> 8), Uint8(p));
            }
        }
        if (!d.Empty())
            out.push_back({d.left, d.top, d.Width(), d.Height()});
    }
    SDL_UnlockSurface(surface);
    if (!out.empty())
        SDL_UpdateWindowSurfaceRects(m_window, out.data(), int(out.size()));
    if (!m_firstFrameReported && !out.empty() && std::getenv("QW_TRACE_STARTUP")) {
        // For the start-up benchmark: when the first frame had gone out, and how long the
        // display mode switch took before it.
        m_firstFrameReported = true;
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "first-frame-realtime-ns %lld mode-switch-ns %lld cpu-ns %lld\n",
                     static_cast<long long>(RealtimeNs()), static_cast<long long>(m_modeSwitchNs),
                     static_cast<long long>(cpu.tv_sec) * 1000000000 + cpu.tv_nsec);
    }
}

uint32_t SdlPlatform::PresentIntervalMs() {
    // One refresh of the mode shown; Xvfb reports none.
    const int rate = CurrentDisplayMode().refreshRate;
    return rate > 0 ? uint32_t((1000 + rate - 1) / rate) : 0;
}

void SdlPlatform::PresentAll() {
    if (!m_window || !m_lastScreen)
        return;
    if (m_letterbox) {
        if (SDL_Surface* s = SDL_GetWindowSurface(m_window)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            SDL_UpdateWindowSurface(m_window);
        }
    }
    Rect all{0, 0, kScreenWidth, kScreenHeight};
    Present(*m_lastScreen, std::span<const Rect>(&all, 1));
}

DisplayMode SdlPlatform::CurrentDisplayMode() {
    if (m_asked)
        return *m_asked;
    return m_desktop;
}

void SdlPlatform::ChangeDisplayMode(const DisplayMode& mode) {
    if (!m_ready)
        return;
    int64_t started = RealtimeNs();
    struct Account {
        int64_t started;
        int64_t& total;
        ~Account() { total += RealtimeNs() - started; }
    } account{started, m_modeSwitchNs};
    if (mode == m_desktop && m_asked) {
        RestoreDesktop();
        m_asked.reset();
        return;
    }
    EnsureWindow();
    if (!m_window)
        return;
    // Without a window manager nobody moves or sizes a full-screen window: one placed for the
    // desktop (centred, or covering it for a start-up box) would keep that place and size after
    // the switch, partly off the smaller screen. So the switch starts from a plain window of
    // the mode's size at the display's origin, which does not move with the mode.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(m_window, 0);
    SDL_Rect origin;
    if (SDL_GetDisplayBounds(0, &origin) == 0) {
        SDL_SetWindowPosition(m_window, origin.x, origin.y);
        SDL_SetWindowSize(m_window, mode.width, mode.height);
    }
    // SDL applies full screen to a hidden window only when it is shown, and then waits (up to
    // 100 ms) for the change to take effect: map the window first, so that the whole switch
    // happens here, where it is accounted as the mode switch.
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN)
        SDL_ShowWindow(m_window);
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, mode.width, mode.height, mode.refreshRate,
                         nullptr};
    SDL_DisplayMode got;
    bool exact =
        SDL_GetClosestDisplayMode(0, &want, &got) && got.w == mode.width && got.h == mode.height &&
        (mode.refreshRate == 0 || got.refresh_rate == 0 || got.refresh_rate == mode.refreshRate);
    bool switched = false;
    if (exact && SDL_SetWindowDisplayMode(m_window, &got) == 0 &&
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        switched = w == mode.width && h == mode.height;
    }
    if (!switched) {
        // The display cannot switch: cover the whole desktop, the screen scaled into it.
        CoverDesktop();
    }
    m_asked = mode;
    UpdateLayout();
    PresentAll();
}

void SdlPlatform::CoverDesktop() {
    // Placing the window by hand serves displays without a window manager; the full-screen
    // state serves the others.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0) {
        SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
        SDL_SetWindowSize(m_window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPlatform::RestoreDesktop() {
    if (m_window)
        SDL_SetWindowFullscreen(m_window, 0);
}

void SdlPlatform::ShowScreen(bool shown) {
    EnsureWindow();
    if (!m_window)
        return;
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

void SdlPlatform::SetIcon(int width, int height, const uint32_t* argb) {
    EnsureWindow();
    if (!m_window || width <= 0 || height <= 0)
        return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height,
                                                        32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
        SDL_SetWindowIcon(m_window, s);
        SDL_FreeSurface(s);
    }
}

std::unique_ptr<AudioOutput> SdlPlatform::OpenAudioOutput() {
    return OpenSdlAudioOutput();
}

} // namespace qw
