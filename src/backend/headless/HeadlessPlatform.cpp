// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/headless/HeadlessPlatform.h"

#include "system/KeyRepeats.h"

#include <png.h>

#include <cstdio>
#include <utility>

namespace qw {

namespace {
// Runs a program on its own thread against a simulated machine and keeps the test thread in step
// with it. Push, PushBurst and Advance change shared state under m_mutex, clear m_idle, wake the
// program and wait; WaitEvent, on the program's thread, hands out queued input or a due deadline
// and sets m_idle once neither is left. Moving the clock also makes a started audio source render
// the matching number of frames. Where both locks are needed, m_reportMutex is taken before
// m_mutex.
constexpr size_t kCaptureLimitSamples = size_t(44100) * 2 * 120; // the last two minutes
}

// The device that OpenAudioOutput hands out. It has no thread: Start only registers the source
// with the platform, whose clock then pulls the sound. It holds a reference to the platform, which
// must therefore outlive it.
class HeadlessPlatform::CaptureOutput : public AudioOutput {
public:
    explicit CaptureOutput(HeadlessPlatform& owner) : m_owner(owner) {}
    ~CaptureOutput() override { Stop(); }
    bool Start(AudioSource& source) override {
        std::lock_guard report(m_owner.m_reportMutex);
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_audioSource = &source;
        m_owner.m_audioOutput = this;
        m_owner.m_audioLost = false;
        m_owner.m_wakeTest.notify_all();
        return true;
    }
    // Takes both locks, so once it returns no Render on this device is running and no loss report
    // is under way.
    void Stop() override {
        std::lock_guard report(m_owner.m_reportMutex);
        std::lock_guard lock(m_owner.m_mutex);
        if (m_owner.m_audioOutput != this) // lost already: another may be the device by now
            return;
        m_owner.m_audioSource = nullptr;
        m_owner.m_audioOutput = nullptr;
    }
    void Lose() { ReportLost(); }

private:
    HeadlessPlatform& m_owner;
};

HeadlessPlatform::HeadlessPlatform(DisplayMode desktop) : m_mode(desktop) {}

HeadlessPlatform::~HeadlessPlatform() {
    if (m_thread.joinable())
        Join(true);
}

// An earlier program must have been joined first, since assigning to a joinable std::thread
// terminates the process. m_idle is cleared so that Settle waits for this program's first wait,
// not an earlier one's.
void HeadlessPlatform::Start(std::function<int()> program) {
    {
        std::lock_guard lock(m_mutex);
        m_started = true;
        m_finished = false;
        m_idle = false;
    }
    m_thread = std::thread([this, program = std::move(program)] {
        int code = program();
        std::lock_guard lock(m_mutex);
        m_exitCode = code;
        m_finished = true;
        m_wakeTest.notify_all();
    });
    Settle();
}

bool HeadlessPlatform::Finished() {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

int HeadlessPlatform::Join(bool quit) {
    if (!m_thread.joinable())
        return m_exitCode;
    if (quit) {
        // Close every message box and the main window until the program ends.
        for (int i = 0; i < 1000 && !Finished(); ++i) {
            Push(InputEvent(InputEvent::Type::Quit));
        }
    }
    m_thread.join();
    return m_exitCode;
}

// A finished program counts as idle, or a test would wait forever for one that has ended.
void HeadlessPlatform::WaitIdleLocked(std::unique_lock<std::mutex>& lock) {
    m_wakeTest.wait(lock, [this] { return m_finished || (m_idle && m_queue.empty()); });
}

void HeadlessPlatform::Settle() {
    std::unique_lock lock(m_mutex);
    if (!m_started)
        return;
    WaitIdleLocked(lock);
}

void HeadlessPlatform::Push(const InputEvent& event) {
    std::unique_lock lock(m_mutex);
    // Before Start nobody would ever report idle, and the wait below would not end.
    if (!m_started || m_finished)
        return;
    m_queue.push_back(event);
    m_idle = false;
    m_wakeProgram.notify_all();
    WaitIdleLocked(lock);
}

void HeadlessPlatform::MoveMouse(int x, int y) {
    InputEvent e(InputEvent::Type::MouseMove);
    e.pos = {x, y};
    e.shift = m_buttons;
    Push(e);
}

static unsigned ButtonFlag(MouseButton b) {
    return b == MouseButton::Left ? ssLeft : b == MouseButton::Right ? ssRight : ssMiddle;
}

// The button joins m_buttons before the event is built, so the shift state of a press includes it;
// Release clears it first, so that of a release does not.
void HeadlessPlatform::Press(MouseButton button) {
    Point at;
    {
        std::lock_guard lock(m_mutex);
        at = m_cursor;
        m_buttons |= ButtonFlag(button);
    }
    InputEvent e(InputEvent::Type::MouseDown);
    e.pos = at;
    e.button = button;
    e.shift = m_buttons;
    Push(e);
}

void HeadlessPlatform::Release(MouseButton button) {
    Point at;
    {
        std::lock_guard lock(m_mutex);
        at = m_cursor;
        m_buttons &= ~ButtonFlag(button);
    }
    InputEvent e(InputEvent::Type::MouseUp);
    e.pos = at;
    e.button = button;
    e.shift = m_buttons;
    Push(e);
}

void HeadlessPlatform::Click(int x, int y) {
    MoveMouse(x, y);
    Press(MouseButton::Left);
    Release(MouseButton::Left);
}

void HeadlessPlatform::Wheel(int notches) {
    InputEvent e(InputEvent::Type::Wheel);
    {
        std::lock_guard lock(m_mutex);
        e.pos = m_cursor;
    }
    e.wheelDelta = notches * 120;
    Push(e);
}

void HeadlessPlatform::KeyDown(int vk, unsigned shift) {
    InputEvent e(InputEvent::Type::KeyDown);
    e.key = vk;
    e.shift = shift;
    Push(e);
}

void HeadlessPlatform::KeyUp(int vk, unsigned shift) {
    InputEvent e(InputEvent::Type::KeyUp);
    e.key = vk;
    e.shift = shift;
    Push(e);
}

InputEvent HeadlessPlatform::KeyEvent(InputEvent::Type type, int vk, bool repeat) {
    InputEvent e(type);
    e.key = vk;
    e.repeat = repeat;
    return e;
}

// Push would let the program handle each event before the next arrives; adding them under one lock
// makes it find them queued together.
void HeadlessPlatform::PushBurst(const std::vector<InputEvent>& events) {
    std::unique_lock lock(m_mutex);
    if (!m_started || m_finished)
        return;
    m_queue.insert(m_queue.end(), events.begin(), events.end());
    m_idle = false;
    m_wakeProgram.notify_all();
    WaitIdleLocked(lock);
}

void HeadlessPlatform::RunOnProgram(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    Push(InputEvent(InputEvent::Type::Wake));
}

void HeadlessPlatform::Quit() {
    Push(InputEvent(InputEvent::Type::Quit));
}

void HeadlessPlatform::SetNowLocked(uint32_t now) {
    uint32_t delta = now - m_now;
    m_now = now;
    // A 64-bit total that goes on when m_now wraps. Frames are worked out from the total, not from
    // each step, so rounding does not add up: ten steps of 1 ms give 441 frames, not 440.
    m_elapsedMs += delta;
    // The sound device plays exactly as much as the clock moved.
    uint64_t target = m_elapsedMs * 441 / 10;
    if (target > m_framesRendered) {
        size_t frames = size_t(target - m_framesRendered);
        // Moves on even without a device, so one started later is not asked for the time it
        // missed.
        m_framesRendered = target;
        if (m_audioSource || m_audioLost) {
            size_t old = m_captured.size();
            m_captured.resize(old + frames * 2); // zeros: what a lost device leaves to hear
            // Runs with m_mutex held, so the source must not call platform methods that lock it.
            if (m_audioSource)
                m_audioSource->Render(m_captured.data() + old, frames);
            // Cuts to half the limit, so that the costly shift of samples comes about once a
            // minute of sound rather than on each step.
            if (m_captured.size() > kCaptureLimitSamples)
                m_captured.erase(m_captured.begin(),
                                 m_captured.begin() +
                                     long(m_captured.size() - kCaptureLimitSamples / 2));
        }
    }
    m_idle = false;
    m_wakeProgram.notify_all();
}

// Goes from deadline to deadline and lets the program settle at each, so a timer set by an earlier
// one is met too. From 100 with ms = 50 and a deadline at 120, the clock moves to 120; if the
// program then waits until 140 it moves there, and at last to 150.
void HeadlessPlatform::Advance(uint32_t ms) {
    std::unique_lock lock(m_mutex);
    if (!m_started) {
        SetNowLocked(m_now + ms);
        return;
    }
    uint32_t target = m_now + ms;
    for (;;) {
        WaitIdleLocked(lock);
        if (m_finished) {
            SetNowLocked(target);
            return;
        }
        // Signed differences keep the order right across the wrap at 2^32. The second test leaves
        // out a deadline that is not ahead of the clock, which would repeat this step without
        // moving time.
        if (m_idleDeadline && int32_t(*m_idleDeadline - target) <= 0 &&
            int32_t(*m_idleDeadline - m_now) > 0) {
            SetNowLocked(*m_idleDeadline);
            continue;
        }
        SetNowLocked(target);
        WaitIdleLocked(lock);
        return;
    }
}

uint32_t HeadlessPlatform::PixelAt(int x, int y) {
    std::lock_guard lock(m_mutex);
    if (x < 0 || y < 0 || x >= m_screen.width || y >= m_screen.height)
        return 0;
    return m_screen.At(x, y);
}

Framebuffer HeadlessPlatform::Screenshot() {
    std::lock_guard lock(m_mutex);
    return m_screen;
}

bool HeadlessPlatform::SavePng(const std::string& path) {
    Framebuffer fb = Screenshot();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, fb.width, fb.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(fb.width) * 3);
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            uint32_t p = fb.At(x, y);
            // Pixels are 0xRRGGBB, so 0x112233 gives the bytes 11, 22 and 33 in hex.
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

void HeadlessPlatform::SetRefreshInterval(uint32_t ms) {
    std::lock_guard lock(m_mutex);
    m_refreshMs = ms;
}

uint32_t HeadlessPlatform::PresentIntervalMs() {
    std::lock_guard lock(m_mutex);
    return m_refreshMs;
}

uint64_t HeadlessPlatform::PresentCount() {
    std::lock_guard lock(m_mutex);
    return m_presents;
}

std::vector<DisplayMode> HeadlessPlatform::ModeRequests() {
    std::lock_guard lock(m_mutex);
    return m_modeRequests;
}

bool HeadlessPlatform::ScreenShown() {
    std::lock_guard lock(m_mutex);
    return m_screenShown;
}

std::vector<int16_t> HeadlessPlatform::CapturedAudio() {
    std::lock_guard lock(m_mutex);
    return m_captured;
}

void HeadlessPlatform::SetAudioAvailable(bool available) {
    std::lock_guard lock(m_mutex);
    m_audioAvailable = available;
}

bool HeadlessPlatform::AudioOpen() {
    std::lock_guard lock(m_mutex);
    return m_audioSource != nullptr;
}

// Clears the device under m_mutex, then reports with only m_reportMutex held. That lock keeps the
// output from being destroyed during the report, so the owner must not start or stop an output on
// this thread inside it, which would lock it twice.
void HeadlessPlatform::LoseAudioDevice() {
    std::lock_guard report(m_reportMutex);
    CaptureOutput* lost = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_audioAvailable = false;
        lost = std::exchange(m_audioOutput, nullptr);
        m_audioSource = nullptr;
        // Set only if a device was running; a machine that had none records nothing rather than
        // silence.
        m_audioLost = lost != nullptr;
    }
    // Outside m_mutex: the owner may read the clock while it takes the news.
    if (lost)
        lost->Lose();
}

// The timeout is real time, not the virtual clock; CaptureOutput::Start sends the wake-up.
bool HeadlessPlatform::WaitAudioOpen(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_wakeTest.wait_for(lock, timeout, [&] { return m_audioSource != nullptr; });
}

// --- the program's side ---------------------------------------------------------------------

uint32_t HeadlessPlatform::TickCount() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

Point HeadlessPlatform::CursorPos() {
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

bool HeadlessPlatform::WaitEvent(InputEvent& event, std::optional<uint32_t> deadlineTick) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_queue.empty()) {
            event = m_queue.front();
            m_queue.erase(m_queue.begin());
            if (event.type == InputEvent::Type::Wake && !m_tasks.empty()) {
                auto task = std::move(m_tasks.front());
                m_tasks.erase(m_tasks.begin());
                // The task may call platform methods that take m_mutex, so it runs unlocked.
                lock.unlock();
                task();
                return true;
            }
            if (event.type == InputEvent::Type::KeyDown && event.repeat) {
                // As on the real keyboard: repeats queued behind a handler do not pile up.
                RepeatFilter filter(event);
                std::vector<InputEvent> kept;
                for (const InputEvent& queued : m_queue)
                    if (filter.Keep(queued))
                        kept.push_back(queued);
                m_queue.swap(kept);
                if (!filter.HandOut())
                    continue;
            }
            // The cursor moves when the program takes the event, not when the test pushes it, so
            // during a burst CursorPos matches the event in hand.
            if (event.type == InputEvent::Type::MouseMove ||
                event.type == InputEvent::Type::MouseDown ||
                event.type == InputEvent::Type::MouseUp)
                m_cursor = event.pos;
            return true;
        }
        // Reached with an empty queue, so input goes before a due deadline. The signed difference
        // works across the wrap: now 5 and deadline 0xFFFFFFFF give 6, so it is due.
        if (deadlineTick && int32_t(m_now - *deadlineTick) >= 0)
            return false;
        m_idle = true;
        m_idleDeadline = deadlineTick;
        m_wakeTest.notify_all();
        m_wakeProgram.wait(lock, [this] { return !m_idle; });
    }
}

// Copies just the given rectangles, each image with its own row width. They are not clipped, so
// they must lie inside both.
void HeadlessPlatform::Present(const Framebuffer& screen, std::span<const Rect> rects) {
    std::lock_guard lock(m_mutex);
    if (!m_screenShown)
        return;
    for (const Rect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            std::copy_n(&screen.pixels[size_t(y) * screen.width + r.left], r.Width(),
                        &m_screen.pixels[size_t(y) * m_screen.width + r.left]);
    ++m_presents;
}

// The pointer is used after the lock is gone; it stays valid because m_lent is never resized. A
// changed generation tells the holder that the pixels were cleared.
LentScreen HeadlessPlatform::ScreenMemory() {
    std::lock_guard lock(m_mutex);
    if (!m_lend)
        return {};
    return {m_lent.data(), m_lentGeneration};
}

void HeadlessPlatform::LendScreenMemory(bool lend) {
    std::lock_guard lock(m_mutex);
    m_lend = lend;
}

void HeadlessPlatform::RenewLentScreen() {
    std::lock_guard lock(m_mutex);
    std::fill(m_lent.begin(), m_lent.end(), 0u);
    ++m_lentGeneration;
}

std::vector<uint32_t> HeadlessPlatform::LentPixels() {
    std::lock_guard lock(m_mutex);
    return m_lent;
}

DisplayMode HeadlessPlatform::CurrentDisplayMode() {
    std::lock_guard lock(m_mutex);
    return m_mode;
}

void HeadlessPlatform::ChangeDisplayMode(const DisplayMode& mode) {
    std::lock_guard lock(m_mutex);
    m_modeRequests.push_back(mode);
    m_mode = mode;
}

// Hiding discards the image, so showing again starts blank until the next Present.
void HeadlessPlatform::ShowScreen(bool shown) {
    std::lock_guard lock(m_mutex);
    m_screenShown = shown;
    if (!shown)
        m_screen = Framebuffer{};
}

void HeadlessPlatform::SetTitle(const std::string& title) {
    std::lock_guard lock(m_mutex);
    m_title = title;
}

std::unique_ptr<AudioOutput> HeadlessPlatform::OpenAudioOutput() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_audioAvailable)
            return nullptr;
    }
    return std::make_unique<CaptureOutput>(*this);
}

} // namespace qw
