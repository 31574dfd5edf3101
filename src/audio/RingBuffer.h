// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A fixed-size queue of stereo 16-bit frames between one writer (the decoding side) and one
// reader (the device's thread), without locks: each side only moves its own index. Reset() needs
// both sides held off by the caller.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qw::audio {

class RingBuffer {
public:
    // Allocates room for `capacityFrames` frames (rounded up to a power of two) now, once.
    explicit RingBuffer(size_t capacityFrames);

    size_t CapacityFrames() const { return m_capacity; }
    // Frames the reader can take / room the writer has. Exact for the side that asks.
    size_t ReadableFrames() const;
    size_t WritableFrames() const;

    // Writer side: appends up to `frames` frames; returns how many fitted.
    size_t Write(const int16_t* interleaved, size_t frames) noexcept;
    // Reader side: takes up to `frames` frames into `out`; returns how many there were.
    size_t Read(int16_t* interleaved, size_t frames) noexcept;
    // Reader side: skips up to `frames` frames; returns how many there were.
    size_t Drop(size_t frames) noexcept;

    // Empties the queue. Neither side may be using it meanwhile.
    void Reset();

private:
    size_t m_capacity;
    std::unique_ptr<int16_t[]> m_samples;
    std::atomic<uint64_t> m_written{0}; // frames ever written; moved only by the writer
    std::atomic<uint64_t> m_read{0};    // frames ever read; moved only by the reader
};

} // namespace qw::audio
