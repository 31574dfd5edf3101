// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real machine through SDL2: one borderless full-screen window painted from the screen
// image through its window surface (only changed rectangles are sent; the image is composed in
// the surface itself where its layout allows), real input, the real
// clock, display mode switching with restoration, and the sound device. One file a concern:
// SdlPlatform.cpp (start, end, the window), SdlInput.cpp, SdlKeys.cpp, SdlVideo.cpp,
// SdlDisplayModes.cpp, SdlAudio.cpp and SdlFatalSignals.cpp.
#include "system/Platform.h"

#include <memory>

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace qw {

class SdlPlatform : public Platform {
public:
    // Sets the process environment SDL's start reads; call it before any other thread starts.
    static void PrepareEnvironment();
    // Opens SDL's video.
    SdlPlatform();
    ~SdlPlatform() override;
    // False when SDL's video could not start (no display).
    bool Ready() const { return m_ready; }

    uint32_t TickCount() override;
    Point CursorPos() override;
    bool WaitEvent(InputEvent& event, std::optional<uint32_t> deadlineTick) override;
    void Present(const Framebuffer& screen, std::span<const Rect> rects) override;
    LentScreen ScreenMemory() override;
    uint32_t PresentIntervalMs() override;
    DisplayMode CurrentDisplayMode() override;
    void ChangeDisplayMode(const DisplayMode& mode) override;
    void ShowScreen(bool shown) override;
    void SetTitle(const std::string& title) override;
    void SetIcon(std::function<WindowIcon()> make) override;
    std::unique_ptr<AudioOutput> OpenAudioOutput() override;

    // Puts the desktop's own mode back (also called on fatal signals and at exit).
    void RestoreDesktop();

private:
    void EnsureWindow();
    // Makes the window cover the whole desktop, the 1024x768 screen scaled to fit inside it.
    void CoverDesktop();
    void UpdateLayout();
    // Asks for a new window surface's memory at once (PrepareFreshMemory), once per surface.
    void PrepareSurface(SDL_Surface* surface);
    void PresentAll();
    bool Translate(const SDL_Event& e, InputEvent& out);
    // A key event's type, virtual key and repeat mark.
    static InputEvent KeyEvent(const SDL_Event& e);
    // Called as an auto-repeat press is about to be handed out: drops the repeats of that key
    // queued behind it, and returns false when its release is queued too (the repeat is then
    // not handed out).
    bool DropQueuedRepeats(const InputEvent& repeat);
    Point MapPointer(int x, int y) const;

    bool m_ready = false;
    SDL_Window* m_window = nullptr;
    const Framebuffer* m_lastScreen = nullptr;
    DisplayMode m_desktop;              // the mode found at start
    std::optional<DisplayMode> m_asked; // the mode the program runs in, as it sees it
    bool m_letterbox = false;
    Rect m_dest{0, 0, kScreenWidth, kScreenHeight}; // where the 1024x768 screen lands
    Point m_cursor;
    unsigned m_buttonsHeld = 0; // bit per MouseButton
    bool m_firstFrameReported = false;
    bool m_presented = false;                  // a frame of the window has gone out
    std::function<WindowIcon()> m_pendingIcon; // set once a frame has gone out
    void ApplyIcon();
    int64_t m_modeSwitchNs = 0;
    int m_surfaceW = 0;
    int m_surfaceH = 0;
    void* m_preparedPixels = nullptr; // the window surface whose memory was asked for at once
    // The window surface lent as screen memory, and its generation. Anything that may make
    // the surface anew (a new window, a mode or size change, a window event) starts a new
    // generation, since SDL may give the new surface the old one's address.
    SDL_Surface* m_lentSurface = nullptr;
    uint32_t* m_lentPixels = nullptr;
    uint64_t m_screenGeneration = 1;
    uint64_t m_lentGeneration = 0;
    bool m_lentLost = false; // a present found the lent surface gone; the toolkit must recompose
    void NewScreenGeneration() { ++m_screenGeneration; }
    std::string m_title = "Quartzwell";
};

} // namespace qw
