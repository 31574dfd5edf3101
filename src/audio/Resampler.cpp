// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/Resampler.h"

#include "system/AudioOutput.h"

#include <algorithm>
#include <cmath>

namespace qw::audio {

namespace {

// Resamples a stream through a sliding window of four source frames: Process fills it by way of
// Push until it surrounds the output position, interpolates, then advances that position by whole
// frames plus a remainder. The state survives between calls, so input may come in blocks of any
// size. Reset must run before a new stream starts.
constexpr uint32_t kOutRate = kOutputRateHz;

float CatmullRom(float x0, float x1, float x2, float x3, float t) {
    // Gives x1 at t = 0 and x2 at t = 1, so adjoining segments meet without a step.
    return x1 +
           0.5f * t *
               (x2 - x0 +
                t * (2.0f * x0 - 5.0f * x1 + 4.0f * x2 - x3 + t * (3.0f * (x1 - x2) + x3 - x0)));
}

int16_t ToSample(float v) {
    // The cubic can overshoot its inputs, so a loud peak is clamped before narrowing, which could
    // otherwise wrap it round.
    return int16_t(std::clamp(std::lrintf(v), -32768L, 32767L));
}

} // namespace

void Resampler::Reset(uint32_t sourceRateHz) {
    *this = Resampler{};
    m_sourceRateHz = sourceRateHz == 0 ? kOutRate : sourceRateHz;
}

uint64_t Resampler::OutputFrames(uint64_t sourceFrames, uint32_t sourceRateHz) {
    if (sourceRateHz == 0)
        return 0;
    // Rounds up: 3 frames at 48000 Hz make 2.76, so 3.
    return (sourceFrames * kOutRate + sourceRateHz - 1) / sourceRateHz;
}

void Resampler::Push(float left, float right) noexcept {
    if (m_pushes == 0) {
        // The first frame also stands in for the frames before it.
        for (auto& frame : m_window) {
            frame[0] = left;
            frame[1] = right;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            m_window[i][0] = m_window[i + 1][0];
            m_window[i][1] = m_window[i + 1][1];
        }
        m_window[3][0] = left;
        m_window[3][1] = right;
    }
    ++m_pushes;
}

size_t Resampler::Process(const int16_t*& in, size_t& inFrames, int16_t* out, size_t outFrames,
                          bool inputEnded) noexcept {
    size_t produced = 0;
    while (produced < outFrames) {
        if (inputEnded && inFrames == 0 && m_segment >= m_sourceFrames)
            break;
        // Frame i sits in window slot 1 once i + 3 frames have been pushed.
        while (m_pushes < m_segment + 3) {
            if (inFrames > 0) {
                Push(in[0], in[1]);
                in += 2;
                --inFrames;
                ++m_sourceFrames;
            } else if (inputEnded && m_sourceFrames > 0) {
                Push(m_window[3][0], m_window[3][1]); // hold the last frame past the end
            } else {
                // The position has not moved, so the next call resumes at this same output frame.
                return produced;
            }
        }
        float t = float(m_phase) / float(kOutRate);
        for (int c = 0; c < 2; ++c) {
            out[produced * 2 + c] = ToSample(
                CatmullRom(m_window[0][c], m_window[1][c], m_window[2][c], m_window[3][c], t));
        }
        ++produced;
        // At 48000 Hz phase 0 becomes 48000: one frame on and 3900 left, with no rounding to build
        // up.
        m_phase += m_sourceRateHz;
        m_segment += m_phase / kOutRate;
        m_phase %= kOutRate;
    }
    return produced;
}

} // namespace qw::audio
