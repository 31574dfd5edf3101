// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The machine as the stand-ins see it: clock, pointer, input queue, screen, display modes and
// sound device. Exactly one backend (SDL or headless) implements it; the stand-ins reach it
// through CurrentPlatform().
#include "system/FreshMemory.h"
#include "system/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

// The pixels of a screen image: memory of its own, or memory lent by the platform (the shown
// window's own pixels, composed into directly instead of copied there at each present).
class ScreenPixels {
public:
    static constexpr size_t kCount = size_t(kScreenWidth) * kScreenHeight;
    struct NoMemory {};

    // Memory of its own; every pixel is painted before it is shown.
    ScreenPixels() : m_own(kCount), m_data(m_own.data()) {}
    // No memory yet: Own or Borrow gives it some before it is used.
    explicit ScreenPixels(NoMemory) {}
    ScreenPixels(const ScreenPixels& o) : m_own(o.begin(), o.end()), m_data(m_own.data()) {}
    ScreenPixels& operator=(const ScreenPixels& o) {
        if (this != &o) {
            m_own.assign(o.begin(), o.end());
            m_data = m_own.data();
        }
        return *this;
    }
    ScreenPixels(ScreenPixels&& o) noexcept { *this = std::move(o); }
    ScreenPixels& operator=(ScreenPixels&& o) noexcept {
        const bool borrowed = o.Borrowed();
        m_own = std::move(o.m_own);
        m_data = borrowed ? o.m_data : m_own.data();
        o.m_data = nullptr;
        return *this;
    }

    // Uses memory of its own (made now, the first time), or `lent`, kCount pixels the lender
    // keeps valid until it is given back. What the pixels held before is not carried over.
    void Own() {
        if (m_own.empty())
            m_own.resize(kCount);
        m_data = m_own.data();
    }
    void Borrow(uint32_t* lent) { m_data = lent; }
    bool Borrowed() const { return m_data != nullptr && m_data != m_own.data(); }
    bool HasMemory() const { return m_data != nullptr; }

    uint32_t* data() { return m_data; }
    const uint32_t* data() const { return m_data; }
    size_t size() const { return m_data ? kCount : 0; }
    uint32_t* begin() { return m_data; }
    uint32_t* end() { return m_data + size(); }
    const uint32_t* begin() const { return m_data; }
    const uint32_t* end() const { return m_data + size(); }
    uint32_t& operator[](size_t i) { return m_data[i]; }
    friend bool operator==(const ScreenPixels& a, const ScreenPixels& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    const uint32_t& operator[](size_t i) const { return m_data[i]; }

private:
    FreshPixels m_own;
    uint32_t* m_data = nullptr;
};

// A 1024x768 32-bit screen image, 0xAARRGGBB per pixel (alpha unused, kept 0xFF).
struct Framebuffer {
    int width = kScreenWidth;
    int height = kScreenHeight;
    ScreenPixels pixels;
    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Memory a platform lends for the screen image.
struct LentScreen {
    uint32_t* pixels = nullptr;
    uint64_t generation = 0; // changes whenever the memory is made anew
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
    // Memory to compose the screen image in directly: the screen's own 1024x768 pixels, rows of
    // 1024, presented in place. No pixels when there is none to lend. The memory stays valid
    // until a later call returns another generation; memory of a new generation (even at the
    // same address) holds nothing of the image, and Present shows nothing from an older one.
    virtual LentScreen ScreenMemory() { return {}; }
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
    // The window icon, 0xAARRGGBB pixels, made by `make` when the backend needs it: a window
    // takes it once its first frame is out, since nothing of the icon is on that frame.
    // Backends without windows ignore it.
    struct WindowIcon {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> argb;
    };
    virtual void SetIcon(std::function<WindowIcon()> make) { (void)make; }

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
