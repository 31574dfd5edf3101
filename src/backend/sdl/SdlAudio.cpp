// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlQuiet.h"
#include "backend/sdl/SoundServer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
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

// Once a device has opened, SDL's audio stays started, and reopening after a loss only opens a
// device. Starting it again looks for the sound server's default output, and SDL's sound server
// driver (2.26 and 2.32 alike) copies that output's name unchecked: it crashes when the server
// has none at that moment (exactly the case after the only card went away). But the driver of
// SDL 2.32 keeps one connection to the server for all its devices (2.26 connected once per
// device), and it does not survive the server's restart: every open fails until SDL's audio
// starts again. So when an open on that driver fails, SDL's audio is started anew, but only once
// the server answers with an output of its own.
std::atomic<bool> g_audioStarted{false};
// SDL's audio was stopped to reach a restarted sound server: it starts again only with an output
// there.
std::atomic<bool> g_reconnecting{false};
// Start-up's open is still to come: its failure is the one told on the terminal, once.
std::atomic<bool> g_firstOpen{true};

bool StartAudio() {
    if (g_reconnecting.load() && !SoundServerHasOutput())
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    QuietSoundDriver();
    g_audioStarted.store(true);
    return true;
}

// The driver's own words on the terminal, in one line (SDL's text names the driver), beside the
// start-up message box that says only that there is no sound.
void SayNoSound(const char* what) {
    const char* why = SDL_GetError();
    const char* driver = SDL_GetCurrentAudioDriver();
    std::fprintf(stderr, "Quartzwell: %s (%s); the magazine runs silently\n", what,
                 why && *why ? why
                 : driver    ? driver
                             : "no driver");
}

void StopAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audioStarted.store(false);
}

bool OnSoundServerDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::strcmp(driver, "pulseaudio") == 0;
}

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override { Stop(); }

    bool Open() {
        const bool first = g_firstOpen.exchange(false);
        const bool started = g_audioStarted.load();
        if (!started && !StartAudio()) {
            if (first)
                SayNoSound("no sound driver could be started");
            return false;
        }
        m_device = OpenDevice();
        if (m_device == 0 && started && OnSoundServerDriver() && SoundServerHasOutput()) {
            StopAudio();
            g_reconnecting.store(true);
            if (StartAudio())
                m_device = OpenDevice();
        }
        if (m_device == 0) {
            if (first)
                SayNoSound("no sound device could be opened");
            if (!started && g_audioStarted.load())
                StopAudio();
            return false;
        }
        g_reconnecting.store(false);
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
    SDL_AudioDeviceID OpenDevice() {
        SDL_AudioSpec want{}, have{};
        want.freq = kOutputRateHz;
        want.format = AUDIO_S16SYS;
        want.channels = kOutputChannels;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }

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
