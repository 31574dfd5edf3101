// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace qw {

namespace {

class SdlAudioOutput;

// The outputs open now, so that a removal event finds its own. A loss is reported under this
// lock and Stop takes it, so no report reaches an output that has been stopped.
std::mutex g_openMutex;
std::vector<SdlAudioOutput*> g_open;

// Once a device has opened, SDL's audio stays started for the rest of the run, and reopening
// after a loss only opens a device. Starting it again would look for the sound server's default
// output, and SDL 2.26's sound server driver crashes when the server has none at that moment
// (exactly the case after the only card went away).
std::atomic<bool> g_audioStarted{false};

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override { Stop(); }

    bool Open() {
        const bool started = g_audioStarted.load();
        if (!started && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{}, have{};
        want.freq = kOutputRateHz;
        want.format = AUDIO_S16SYS;
        want.channels = kOutputChannels;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            if (!started)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        g_audioStarted.store(true);
        std::lock_guard lock(g_openMutex);
        g_open.push_back(this);
        return true;
    }

    bool Start(AudioSource& source) override {
        if (!m_device)
            return false;
        SDL_LockAudioDevice(m_device);
        m_source = &source;
        SDL_UnlockAudioDevice(m_device);
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Stop() override {
        if (!m_device)
            return;
        {
            std::lock_guard lock(g_openMutex);
            g_open.erase(std::remove(g_open.begin(), g_open.end(), this), g_open.end());
        }
        // Waits for SDL's audio thread to end: the engine calls this off the window's thread
        // when the device was lost.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
        m_source = nullptr;
    }

    SDL_AudioDeviceID Device() const { return m_device; }

    // Called with g_openMutex held.
    void MarkLost() {
        if (m_lost.exchange(true))
            return;
        // SDL goes on calling back at the device's pace after a loss; once a callback under way
        // has returned, the source is no longer called.
        SDL_LockAudioDevice(m_device);
        SDL_UnlockAudioDevice(m_device);
        ReportLost();
    }

private:
    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioOutput*>(user);
        if (!self->m_source || self->m_lost.load(std::memory_order_relaxed)) {
            std::memset(stream, 0, size_t(len));
            return;
        }
        self->m_source->Render(reinterpret_cast<int16_t*>(stream), size_t(len) / 4);
    }

    SDL_AudioDeviceID m_device = 0;
    AudioSource* m_source = nullptr; // written under SDL's device lock
    std::atomic<bool> m_lost{false};
};

} // namespace

std::unique_ptr<AudioOutput> OpenSdlAudioOutput() {
    auto out = std::make_unique<SdlAudioOutput>();
    if (!out->Open())
        return nullptr;
    return out;
}

void SdlAudioDeviceRemoved(uint32_t deviceId) {
    std::lock_guard lock(g_openMutex);
    for (SdlAudioOutput* out : g_open) {
        if (out->Device() == deviceId)
            out->MarkLost();
    }
}

} // namespace qw
