// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Converts interleaved stereo 16-bit audio of any sample rate to the 44100 Hz output rate by
// cubic (Catmull-Rom) interpolation, a block at a time. Positions are kept as exact fractions,
// so N source frames always give ceil(N * 44100 / sourceRate) output frames.
#include <cstddef>
#include <cstdint>

namespace qw::audio {

class Resampler {
public:
    // Forgets all history and sets the source rate (Hz, > 0).
    void Reset(uint32_t sourceRateHz);

    // Writes up to `outFrames` frames to `out`, consuming source frames from `in`/`inFrames`
    // (advanced past what was used). With `inputEnded` the given frames are the last ones and the
    // tail is flushed. Returns the frames written; fewer than asked means more input is needed
    // (or, with `inputEnded`, that everything has been written).
    size_t Process(const int16_t*& in, size_t& inFrames, int16_t* out, size_t outFrames,
                   bool inputEnded) noexcept;

    // Output frames that `sourceFrames` frames at `sourceRateHz` become.
    static uint64_t OutputFrames(uint64_t sourceFrames, uint32_t sourceRateHz);

private:
    void Push(float left, float right) noexcept;

    uint32_t m_sourceRateHz = 44100;
    float m_window[4][2] = {};   // source frames i-1, i, i+1, i+2 around the output position
    uint64_t m_pushes = 0;       // frames shifted into the window, padding included
    uint64_t m_sourceFrames = 0; // real source frames received
    uint64_t m_segment = 0;      // i: the source frame at or before the output position
    uint32_t m_phase = 0;        // output position past frame i, in 1/44100 source frames
};

} // namespace qw::audio
