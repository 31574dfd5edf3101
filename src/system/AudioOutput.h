// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The seam between the audio engine and a sound device. The engine owns an AudioSource
// (its mixer); a backend owns the device and pulls from the source.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace qw {

constexpr int kOutputRateHz = 44100;
constexpr int kOutputChannels = 2;

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `frames` interleaved stereo 16-bit frames. Called on the device's thread:
    // must not block on I/O, allocate or throw.
    virtual void Render(int16_t* interleaved, size_t frames) noexcept = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling from `source` until Stop() or destruction. Returns false on failure.
    virtual bool Start(AudioSource& source) = 0;
    // Stops pulling and closes the device; after it returns the source is no longer called.
    virtual void Stop() = 0;

    // How a change of what plays reaches the ear. A device that takes audio well ahead of
    // playing it, so as to wake the machine seldom, makes the change heard at once: Drop throws
    // away what it has taken and not played (a channel stopped or started); Hold keeps that and
    // stops playing (nothing plays any more after a pause); Resume goes on with what was held.
    enum class Heard { Drop, Hold, Resume };
    // Runs `change` (a change of the source's channels) while the source is not being pulled,
    // then makes it heard as `how` says. A device that takes little ahead only runs it.
    virtual void Change(Heard how, const std::function<void()>& change) {
        (void)how;
        change();
    }

    // Who to tell when the device goes away while it runs (unplugged, its sound server gone).
    // Set before Start. The handler runs at most once, on whatever thread noticed the loss, once
    // the source is no longer called; it must return at once. It never runs after Stop returns.
    void SetLostHandler(std::function<void()> handler) { m_lost = std::move(handler); }

protected:
    void ReportLost() {
        if (m_lost)
            m_lost();
    }

private:
    std::function<void()> m_lost;
};

} // namespace qw
