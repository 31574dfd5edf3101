// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real machine through SDL2: one borderless full-screen window painted from the screen
// image through its window surface (only changed rectangles are sent; the image is composed in
// the surface itself where its layout allows) or, on Wayland, through shared-memory buffers of
// its own, real input, the real clock, display mode switching with restoration, and the sound
// device. One file a concern: SdlPlatform.cpp (start, end, the window), SdlInput.cpp,
// SdlKeys.cpp, SdlVideo.cpp, SdlWayland.cpp, SdlDisplayModes.cpp, SdlAudio.cpp and
// SdlFatalSignals.cpp.
#include "system/Platform.h"

#include <memory>
#include <string>

struct SDL_Surface;
namespace qw {
class WaylandPresenter;
}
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
    // False when no window that can be seen could be had; StartFailure() then says why, in
    // one line naming SDL's video driver and SDL's reason.
    bool Ready() const { return m_ready; }
    const std::string& StartFailure() const { return m_failure; }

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
    // Opens the window and checks that it can be drawn on; false, with m_failure set, if not.
    bool OpenWindow();
    void Fail(const std::string& what);
    // Whether the display's modes are its own: not Wayland's, nor Xwayland's, which are only
    // the window scaled to the output.
    bool RealModes() const { return m_driver != "wayland" && !m_xwayland; }
    // The window's size in pixels, what the screen is scaled into; false without one.
    bool PixelSize(int& w, int& h);
    void FramePresented();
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
    std::string m_failure = "Quartzwell: cannot open the display (is DISPLAY set?)";
    std::string m_driver;                        // SDL's video driver in use
    bool m_xwayland = false;                     // X through a Wayland compositor
    std::unique_ptr<WaylandPresenter> m_wayland; // the Wayland driver's present path
    int m_windowW = kScreenWidth; // the window's size in the units of SDL's pointer places,
    int m_windowH = kScreenHeight;
    int m_pixelW = kScreenWidth; // and in pixels, when the layout was last made
    int m_pixelH = kScreenHeight;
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
