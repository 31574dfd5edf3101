// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/RingBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qw::audio {

// Passes frames between two threads through two counters that only grow until Reset; their
// difference is the fill level, and masking one with the capacity minus one gives its slot, which
// is why the capacity must be a power of two. Each side loads its own counter relaxed and the
// other's with acquire, pairing with the release store that follows the other side's copy.
RingBuffer::RingBuffer(size_t capacityFrames)
    : m_capacity(std::bit_ceil(std::max<size_t>(capacityFrames, 2))),
      m_samples(new int16_t[m_capacity * 2]()) {}

size_t RingBuffer::ReadableFrames() const {
    return size_t(m_written.load(std::memory_order_acquire) -
                  m_read.load(std::memory_order_relaxed));
}

size_t RingBuffer::WritableFrames() const {
    return m_capacity - size_t(m_written.load(std::memory_order_relaxed) -
                               m_read.load(std::memory_order_acquire));
}

size_t RingBuffer::Write(const int16_t* interleaved, size_t frames) noexcept {
    uint64_t written = m_written.load(std::memory_order_relaxed);
    frames = std::min(frames, WritableFrames());
    size_t start = size_t(written & (m_capacity - 1));
    // Splits a copy that runs past the end: with capacity 8, 6 frames written and room for 4 more,
    // 2 go to slots 6 and 7 and 2 to slots 0 and 1.
    size_t first = std::min(frames, m_capacity - start);
    std::memcpy(m_samples.get() + start * 2, interleaved, first * 2 * sizeof(int16_t));
    std::memcpy(m_samples.get(), interleaved + first * 2, (frames - first) * 2 * sizeof(int16_t));
    m_written.store(written + frames, std::memory_order_release);
    return frames;
}

size_t RingBuffer::Read(int16_t* interleaved, size_t frames) noexcept {
    uint64_t read = m_read.load(std::memory_order_relaxed);
    frames = std::min(frames, ReadableFrames());
    size_t start = size_t(read & (m_capacity - 1));
    size_t first = std::min(frames, m_capacity - start);
    std::memcpy(interleaved, m_samples.get() + start * 2, first * 2 * sizeof(int16_t));
    std::memcpy(interleaved + first * 2, m_samples.get(), (frames - first) * 2 * sizeof(int16_t));
    // Stored after the copies, since it hands the slots back to the writer, which may overwrite
    // them at once.
    m_read.store(read + frames, std::memory_order_release);
    return frames;
}

size_t RingBuffer::Drop(size_t frames) noexcept {
    uint64_t read = m_read.load(std::memory_order_relaxed);
    frames = std::min(frames, ReadableFrames());
    m_read.store(read + frames, std::memory_order_release);
    return frames;
}

void RingBuffer::Reset() {
    m_written.store(0, std::memory_order_relaxed);
    m_read.store(0, std::memory_order_relaxed);
}

} // namespace qw::audio
