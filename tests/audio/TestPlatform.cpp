// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestPlatform.h"

#include "audio/Bass.h"
#include "audio/TestHooks.h"

#include <algorithm>

namespace qw::audio::testing {

// Gives the audio tests a sound device that plays nothing by itself: the capturing output only
// notes the source it is started with, and samples are rendered when a test pulls them. Output and
// platform share one DeviceState, so pulls reach that source and the recorded changes outlast the
// output.
class TestPlatform::CapturingOutput final : public AudioOutput {
public:
    explicit CapturingOutput(std::shared_ptr<DeviceState> state) : m_state(std::move(state)) {}
    ~CapturingOutput() override { Stop(); }
    bool Start(AudioSource& source) override {
        m_state->source = &source;
        return true;
    }
    void Stop() override { m_state->source = nullptr; }
    // Runs the change at once on the calling thread, after noting how it was to be heard.
    void Change(Heard how, const std::function<void()>& change) override {
        m_state->heard.push_back(how);
        change();
    }

private:
    std::shared_ptr<DeviceState> m_state;
};

class RefusingOutput final : public AudioOutput {
public:
    bool Start(AudioSource&) override { return false; }
    void Stop() override {}
};

std::unique_ptr<AudioOutput> TestPlatform::OpenAudioOutput() {
    switch (m_device) {
    case Device::Capturing:
        return std::make_unique<CapturingOutput>(m_state);
    case Device::Refusing:
        return std::make_unique<RefusingOutput>();
    case Device::None:
        break;
    }
    return nullptr;
}

std::vector<int16_t> TestPlatform::Pull(size_t frames) {
    // Zeroed because PullInto leaves the buffer untouched while no source is started, so the
    // result is then silence.
    std::vector<int16_t> out(frames * kOutputChannels, 0);
    PullInto(out.data(), frames);
    return out;
}

void TestPlatform::PullInto(int16_t* interleaved, size_t frames) {
    if (m_state->source == nullptr)
        return;
    // In requests no larger than the decoded queues, each after they were topped up: a device
    // whose decoding thread always keeps up.
    constexpr size_t kRequestFrames = 4096;
    // 10000 frames become requests of 4096, 4096 and 1808.
    for (size_t done = 0; done < frames; done += kRequestFrames) {
        FillDecodeAheadForTesting();
        m_state->source->Render(interleaved + done * kOutputChannels,
                                std::min(kRequestFrames, frames - done));
    }
}

ScopedPlatform::ScopedPlatform(TestPlatform::Device device) : m_platform(device) {
    SetCurrentPlatform(&m_platform);
    BASS_Free(); // a clean engine whose silent clock counts from our tick count
}

ScopedPlatform::~ScopedPlatform() {
    // Must come before the platform is uninstalled; m_platform itself is destroyed only after this
    // body.
    BASS_Free();
    SetCurrentPlatform(nullptr);
}

} // namespace qw::audio::testing
