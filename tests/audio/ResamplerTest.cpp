// SPDX-License-Identifier: GPL-2.0-or-later
// The MP3 resampler: exact output counts however the input is split, and a clean sine.
#include "audio/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace qw::audio::testing {
namespace {

// Interleaved stereo with the right channel the negative of the left, so that a mix-up of the
// channels shows. lround rounds halves away from zero, which makes the two exact opposites. The
// amplitude must fit in 16 bits.
std::vector<int16_t> Sine(uint32_t rateHz, size_t frames, double hz, double amplitude) {
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rateHz);
        out[i * 2] = int16_t(std::lround(v));
        out[i * 2 + 1] = int16_t(std::lround(-v));
    }
    return out;
}

// Feeds `input` in pieces of random size and drains in pieces of random size.
std::vector<int16_t> Resample(uint32_t rateHz, const std::vector<int16_t>& input, uint32_t seed) {
    Resampler resampler;
    resampler.Reset(rateHz);
    std::mt19937 random(seed);
    std::vector<int16_t> out;
    size_t next = 0, total = input.size() / 2;
    const int16_t* pending = nullptr;
    size_t pendingFrames = 0;
    for (;;) {
        // New input is handed over only once Process has used up the last piece; it moves
        // `pending` and `pendingFrames` on as it consumes.
        if (pendingFrames == 0 && next < total) {
            pendingFrames = std::min<size_t>(1 + random() % 700, total - next);
            pending = input.data() + next * 2;
            next += pendingFrames;
        }
        // Already true while the last piece is being fed, not only after it is consumed.
        bool ended = next == total;
        std::vector<int16_t> block((1 + random() % 900) * 2);
        size_t got =
            resampler.Process(pending, pendingFrames, block.data(), block.size() / 2, ended);
        out.insert(out.end(), block.begin(), block.begin() + got * 2);
        // A short block alone may just mean that more input is needed. Only with the input ended
        // and consumed does it mean that the resampler is drained; a block filled exactly to its
        // end takes another round.
        if (got < block.size() / 2 && ended && pendingFrames == 0)
            return out;
    }
}

TEST(Resampler, OutputFrameCountIsExactForAnySplit) {
    for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 24000u, 32000u, 48000u}) {
        // The shortest inputs have fewer frames than the four points a cubic needs, so they are
        // all edge.
        for (size_t frames : {size_t(1), size_t(2), size_t(3), size_t(1152), size_t(44101)}) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, " << frames << " frames");
            std::vector<int16_t> input = Sine(rate, frames, 440, 8000);
            std::vector<int16_t> a = Resample(rate, input, 1);
            EXPECT_EQ(a.size() / 2, Resampler::OutputFrames(frames, rate));
            EXPECT_EQ(a, Resample(rate, input, 2)) << "the split must not change the result";
        }
    }
}

TEST(Resampler, SineComesOutAsTheSameSineAtTheOutputRate) {
    for (uint32_t rate : {11025u, 22050u, 32000u, 48000u}) {
        SCOPED_TRACE(rate);
        const double hz = 997, amplitude = 20000;
        // As many frames as the rate is one second of sound, whatever the rate.
        std::vector<int16_t> out = Resample(rate, Sine(rate, rate, hz, amplitude), 3);
        double worst = 0;
        // Leaves out 100 frames at each end, where the interpolation lacks real neighbours. Adding
        // to i instead of subtracting from the size avoids unsigned wrap-around.
        for (size_t i = 100; i + 100 < out.size() / 2; ++i) {
            double ideal = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 44100);
            // Output frame i is compared with the sine at exactly i / 44100 s, so a delay added by
            // the resampler would count as error too.
            worst = std::max(worst, std::abs(out[i * 2] - ideal));
            ASSERT_EQ(out[i * 2], -out[i * 2 + 1]) << "channels stay apart";
        }
        // Cubic interpolation of a tone well below the source's Nyquist frequency stays within
        // about -45 dB of full scale.
        EXPECT_LT(worst, amplitude * 0.005);
    }
}

} // namespace
} // namespace qw::audio::testing
