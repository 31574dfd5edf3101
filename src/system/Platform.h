// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The machine as the stand-ins see it: clock, pointer, input queue, screen, display modes and
// sound device. Exactly one backend (SDL or headless) implements it; the stand-ins reach it
// through CurrentPlatform().
#include "system/FreshMemory.h"
#include "system/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qw {

class AudioOutput;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

enum class MouseButton { Left, Right, Middle };

// Shift-state bits, as the toolkit's handlers receive them.
enum ShiftFlags : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
};

struct InputEvent {
    enum class Type { MouseMove, MouseDown, MouseUp, Wheel, KeyDown, KeyUp, Quit, Wake };
    InputEvent() = default;
    explicit InputEvent(Type t) : type(t) {}
    Type type = Type::Wake;
    Point pos;                              // screen pixels (mouse events)
    MouseButton button = MouseButton::Left; // MouseDown / MouseUp
    int wheelDelta = 0;                     // Wheel: +120 per notch away from the user
    int key = 0;                            // KeyDown / KeyUp: virtual-key code (VirtualKeys.h)
    bool repeat = false;                    // KeyDown: an auto-repeat of a held key
    unsigned shift = 0;                     // ShiftFlags
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0; // Hz; 0 means "any"
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// A 1024x768 32-bit screen image, 0xAARRGGBB per pixel (alpha unused, kept 0xFF).
struct Framebuffer {
    int width = kScreenWidth;
    int height = kScreenHeight;
    std::vector<uint32_t> pixels = FreshPixels(size_t(kScreenWidth) * kScreenHeight, 0xFF000000u);
    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

class Platform {
public:
    virtual ~Platform() = default;

    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t TickCount() = 0;
    // The pointer's last known position in screen pixels.
    virtual Point CursorPos() = 0;
    // Waits for the next input event. With a deadline (a TickCount value) it returns false once
    // that tick is reached with no event; without one it waits as long as it takes. Never spins.
    virtual bool WaitEvent(InputEvent& event, std::optional<uint32_t> deadlineTick) = 0;
    // Shows the given rectangles of the screen image.
    virtual void Present(const Framebuffer& screen, std::span<const Rect> rects) = 0;
    // The shortest time between two presents in milliseconds: one refresh of the display, or
    // 0 where the refresh is unknown (the toolkit then presents once per batch of events).
    virtual uint32_t PresentIntervalMs() { return 0; }

    virtual DisplayMode CurrentDisplayMode() = 0;
    // Asks for a full-screen mode; failure is silent.
    virtual void ChangeDisplayMode(const DisplayMode& mode) = 0;
    // Called once the screen has something to show: when the main window is first shown, or
    // earlier when start-up opens a message box (then before any ChangeDisplayMode). A screen
    // not shown shows nothing; after showing it the toolkit presents it whole.
    virtual void ShowScreen(bool shown) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The window icon, 0xAARRGGBB pixels; backends without windows ignore it.
    virtual void SetIcon(int width, int height, const uint32_t* argb) {
        (void)width;
        (void)height;
        (void)argb;
    }

    // Opens the sound device at 44100 Hz stereo, or returns null when there is none.
    virtual std::unique_ptr<AudioOutput> OpenAudioOutput() = 0;
};

// The backend in force; null until one is installed.
Platform* CurrentPlatform();
void SetCurrentPlatform(Platform* platform);

// Shorthands the magazine uses by their familiar names.
uint32_t GetTickCount();
Point GetCursorPos();

} // namespace qw
