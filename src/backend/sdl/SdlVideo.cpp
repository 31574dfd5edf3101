// SPDX-License-Identifier: GPL-2.0-or-later
// Video: the window surface, where the 1024x768 screen lands on it, and presenting changed
// rectangles (copied, or scaled into the letterbox); on Wayland through SdlWayland.cpp.
#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/RealtimeClock.h"
#include "backend/sdl/SdlWayland.h"
#include "system/FreshMemory.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace qw {

bool SdlPlatform::PixelSize(int& w, int& h) {
    if (!m_window)
        return false;
    SDL_GetWindowSize(m_window, &m_windowW, &m_windowH);
    if (m_wayland) {
        SDL_GetWindowSizeInPixels(m_window, &w, &h);
        m_pixelW = w;
        m_pixelH = h;
        return w > 0 && h > 0;
    }
    // The surface, not the window's nominal size: it is what we draw into.
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return false;
    w = surface->w;
    h = surface->h;
    return true;
}

void SdlPlatform::UpdateLayout() {
    int w = 0, h = 0;
    if (!PixelSize(w, h))
        return;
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

void SdlPlatform::PrepareSurface(SDL_Surface* surface) {
    // A new surface is fresh memory, and the whole of it is about to be written.
    if (surface->pixels == m_preparedPixels)
        return;
    m_preparedPixels = surface->pixels;
    PrepareFreshMemory(surface->pixels, size_t(surface->pitch) * size_t(surface->h));
}

LentScreen SdlPlatform::ScreenMemory() {
    if (!m_window || m_wayland)
        return {};
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    // Lent only where the screen image's layout is the surface's: 1024x768, 32-bit XRGB rows
    // of exactly 1024 pixels.
    if (!surface || surface->w != kScreenWidth || surface->h != kScreenHeight ||
        surface->pitch != kScreenWidth * 4 ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
         surface->format->format != SDL_PIXELFORMAT_ARGB8888))
        return {};
    if (surface != m_lentSurface || surface->pixels != m_lentPixels) {
        NewScreenGeneration();
        m_lentSurface = surface;
        m_lentPixels = static_cast<uint32_t*>(surface->pixels);
    }
    PrepareSurface(surface);
    m_lentGeneration = m_screenGeneration;
    return {m_lentPixels, m_screenGeneration};
}

void SdlPlatform::Present(const Framebuffer& screen, std::span<const Rect> rects) {
    m_lastScreen = &screen;
    EnsureWindow();
    if (!m_window)
        return;
    if (m_wayland) {
        // A Wayland surface takes a buffer only once it is shown (and configured).
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN)
            return;
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(m_window, &w, &h);
        if (w != m_surfaceW || h != m_surfaceH) {
            m_surfaceW = w;
            m_surfaceH = h;
            UpdateLayout();
        }
        if (m_wayland->Present(screen, rects, w, h, m_dest))
            FramePresented();
        return;
    }
    // Composed in the surface lent: as long as that surface is still the window's, the pixels
    // are in place already.
    const bool lent = m_lentPixels != nullptr && screen.pixels.data() == m_lentPixels;
    const bool current = lent && m_lentGeneration == m_screenGeneration;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return;
    if (lent && (!current || surface != m_lentSurface || surface->pixels != m_lentPixels)) {
        // The image was composed in a surface that is (or may be) gone: nothing of it can be
        // shown. The toolkit composes the whole screen again in the memory lent next.
        NewScreenGeneration();
        m_lentSurface = nullptr;
        m_lentPixels = nullptr;
        m_lentLost = true;
        return;
    }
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
    PrepareSurface(surface);
    bool direct = surface->format->BytesPerPixel == 4 && !m_letterbox;
    std::vector<SDL_Rect> out;
    SDL_LockSurface(surface);
    for (const Rect& r : rects) {
        if (r.Empty())
            continue;
        if (direct) {
            for (int y = r.top; y < r.bottom && !lent; ++y)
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
    if (!out.empty()) {
        SDL_UpdateWindowSurfaceRects(m_window, out.data(), int(out.size()));
        FramePresented();
    }
}

void SdlPlatform::FramePresented() {
    if (!m_firstFrameReported && std::getenv("QW_TRACE_STARTUP")) {
        // For the start-up benchmark: when the first frame had gone out, and how long the
        // display mode switch took before it.
        m_firstFrameReported = true;
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "first-frame-realtime-ns %lld mode-switch-ns %lld cpu-ns %lld\n",
                     static_cast<long long>(RealtimeNs()), static_cast<long long>(m_modeSwitchNs),
                     static_cast<long long>(cpu.tv_sec) * 1000000000 + cpu.tv_nsec);
    }
    if (!m_presented) {
        m_presented = true;
        ApplyIcon();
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
    if (m_letterbox && !m_wayland) {
        if (SDL_Surface* s = SDL_GetWindowSurface(m_window)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            SDL_UpdateWindowSurface(m_window);
        }
    }
    Rect all{0, 0, kScreenWidth, kScreenHeight};
    Present(*m_lastScreen, std::span<const Rect>(&all, 1));
}

} // namespace qw
