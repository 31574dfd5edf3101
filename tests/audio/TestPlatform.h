// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A machine for the audio tests: a clock that only the test moves, and a sound device that
// renders exactly when the test pulls from it (or none at all).
#include "system/AudioOutput.h"
#include "system/Platform.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qw::audio::testing {

class TestPlatform final : public Platform {
public:
    enum class Device { Capturing, None, Refusing };
    explicit TestPlatform(Device device = Device::Capturing) : m_device(device) {}

    void AdvanceMs(uint32_t ms) { m_tick += ms; }
    // Renders `frames` stereo frames from whatever the engine started on our device.
    std::vector<int16_t> Pull(size_t frames);
    // The same into the caller's buffer (holding frames * 2 samples), allocating nothing.
    void PullInto(int16_t* interleaved, size_t frames);
    bool DeviceRunning() const { return m_state->source != nullptr; }
    // What the engine started on our device, or null.
    AudioSource* Source() const { return m_state->source; }
    // How the engine asked the device to make its changes heard, since the last call.
    std::vector<AudioOutput::Heard> TakeHeard() { return std::exchange(m_state->heard, {}); }

    uint32_t TickCount() override { return m_tick; }
    Point CursorPos() override { return {}; }
    bool WaitEvent(InputEvent&, std::optional<uint32_t>) override { return false; }
    void Present(const Framebuffer&, std::span<const Rect>) override {}
    DisplayMode CurrentDisplayMode() override { return {}; }
    void ChangeDisplayMode(const DisplayMode&) override {}
    void ShowScreen(bool) override {}
    void SetTitle(const std::string&) override {}
    std::unique_ptr<AudioOutput> OpenAudioOutput() override;

private:
    struct DeviceState {
        AudioSource* source = nullptr;
        std::vector<AudioOutput::Heard> heard;
    };
    class CapturingOutput;

    Device m_device;
    uint32_t m_tick = 0xFFFFF000u; // close to wrapping, so that wrap-around is always exercised
    std::shared_ptr<DeviceState> m_state = std::make_shared<DeviceState>();
};

// Installs a TestPlatform for one test and frees the engine afterwards.
class ScopedPlatform {
public:
    explicit ScopedPlatform(TestPlatform::Device device = TestPlatform::Device::Capturing);
    ~ScopedPlatform();
    TestPlatform& operator*() { return m_platform; }
    TestPlatform* operator->() { return &m_platform; }

private:
    TestPlatform m_platform;
};

} // namespace qw::audio::testing
