// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The in-memory machine the tests run the whole program on: a 1024x768 screen image, an input
// queue the test pushes to, a virtual clock only the test advances, and a sound device that
// records what it would have played.
//
// The program runs on its own thread (Start); the test drives it from another. Every call here
// that pushes input or moves the clock returns only once the program is idle again (waiting for
// input with nothing due), so the test then reads state without racing it.
#include "system/AudioOutput.h"
#include "system/Platform.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qw {

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(DisplayMode desktop = {1280, 1024, 60});
    ~HeadlessPlatform() override;

    // --- the test's side -------------------------------------------------------------------
    // Runs `program` on the program thread and waits until it is idle or has ended.
    void Start(std::function<int()> program);
    bool Finished();
    // Waits for the program to end and returns its exit code; asks it to quit first when
    // `quit` is set.
    int Join(bool quit = true);

    void MoveMouse(int x, int y);
    void Press(MouseButton button = MouseButton::Left);
    void Release(MouseButton button = MouseButton::Left);
    // Move, press and release the left button at a screen pixel.
    void Click(int x, int y);
    // Notches: positive away from the user (wheel up), negative towards (wheel down).
    void Wheel(int notches);
    void KeyDown(int vk, unsigned shift = 0);
    void KeyUp(int vk, unsigned shift = 0);
    // A key event as the keyboard sends it: a press, an auto-repeat press or a release.
    static InputEvent KeyEvent(InputEvent::Type type, int vk, bool repeat = false);
    // Queues the events all at once, as input piles up while a handler is busy, then waits
    // until the program is idle again.
    void PushBurst(const std::vector<InputEvent>& events);
    void Quit();
    // Runs `task` on the program thread between events, as if it were a handler, then lets
    // the program repaint and settle. The way tests change the program's state.
    void RunOnProgram(std::function<void()> task);
    // Moves the virtual clock forward, firing every timer deadline on the way, in order.
    void Advance(uint32_t ms);
    // Waits until the program is idle.
    void Settle();

    // The screen as a person sees it: what was presented while it was shown. A screen that
    // is not shown shows nothing (black), and what is presented to it then is lost, as on a
    // real display: the program must present again once it has shown the screen.
    uint32_t PixelAt(int x, int y);
    Framebuffer Screenshot();
    bool SavePng(const std::string& path);
    // Presents that reached the shown screen.
    uint64_t PresentCount();
    // Makes the display refresh every `ms` milliseconds of the virtual clock (0: unknown, the
    // default).
    void SetRefreshInterval(uint32_t ms);

    std::vector<DisplayMode> ModeRequests();
    bool ScreenShown();
    // Everything the sound device played, interleaved stereo 16-bit at 44100 Hz.
    std::vector<int16_t> CapturedAudio();
    // Makes OpenAudioOutput fail (no sound device), or succeed again (the device is back).
    void SetAudioAvailable(bool available);
    bool AudioOpen();
    // The sound device goes away while it plays, as an unplugged card does: it stops pulling,
    // tells its owner, and OpenAudioOutput fails until SetAudioAvailable(true). Until another
    // device starts, the clock moving on records silence.
    void LoseAudioDevice();
    // Waits, at most `timeout`, until a sound device has been started; returns AudioOpen().
    bool WaitAudioOpen(std::chrono::milliseconds timeout);

    // --- the program's side (Platform) -----------------------------------------------------
    uint32_t TickCount() override;
    Point CursorPos() override;
    bool WaitEvent(InputEvent& event, std::optional<uint32_t> deadlineTick) override;
    void Present(const Framebuffer& screen, std::span<const Rect> rects) override;
    LentScreen ScreenMemory() override;
    // Lends screen memory (ScreenMemory) as a window surface does; off at first.
    void LendScreenMemory(bool lend);
    // Makes the lent memory anew at the same address, zeroed, as a window surface made again.
    void RenewLentScreen();
    // A copy of the lent memory.
    std::vector<uint32_t> LentPixels();
    uint32_t PresentIntervalMs() override;
    DisplayMode CurrentDisplayMode() override;
    void ChangeDisplayMode(const DisplayMode& mode) override;
    void ShowScreen(bool shown) override;
    void SetTitle(const std::string& title) override;
    std::unique_ptr<AudioOutput> OpenAudioOutput() override;

private:
    class CaptureOutput;
    void Push(const InputEvent& event);
    void WaitIdleLocked(std::unique_lock<std::mutex>& lock);
    void SetNowLocked(uint32_t now);

    std::mutex m_mutex;
    std::condition_variable m_wakeProgram;
    std::condition_variable m_wakeTest;
    std::thread m_thread;
    std::vector<InputEvent> m_queue;
    std::vector<std::function<void()>> m_tasks; // one per queued Wake event
    bool m_idle = false;
    bool m_finished = false;
    bool m_started = false;
    int m_exitCode = 0;
    std::optional<uint32_t> m_idleDeadline;
    uint32_t m_now = 0;
    uint64_t m_elapsedMs = 0;
    uint64_t m_framesRendered = 0;
    Point m_cursor;
    unsigned m_buttons = 0;
    Framebuffer m_screen;
    bool m_lend = false;
    std::vector<uint32_t> m_lent = std::vector<uint32_t>(ScreenPixels::kCount);
    uint64_t m_lentGeneration = 1;
    uint64_t m_presents = 0;
    uint32_t m_refreshMs = 0;
    DisplayMode m_mode;
    std::vector<DisplayMode> m_modeRequests;
    bool m_screenShown = false;
    bool m_audioAvailable = true;
    // Taken before m_mutex around a loss report, so the output reported cannot go meanwhile.
    std::mutex m_reportMutex;
    CaptureOutput* m_audioOutput = nullptr; // the device started, guarded by both mutexes
    AudioSource* m_audioSource = nullptr;   // guarded by m_mutex
    bool m_audioLost = false;               // lost, and no other device started since
    std::vector<int16_t> m_captured;
    std::string m_title;
};

} // namespace qw
