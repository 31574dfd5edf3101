// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One playable sound (a module or a stream) between its decoder and the mixer. Decoding runs
// ahead of playback into a queue of 44100 Hz stereo 16-bit frames, off the device's thread; the
// mixer only copies from that queue, so rendering never decodes, allocates, locks or touches a
// file.
//
// The decode lock (DecodeAhead) covers the decoder and the writing end of the queue. The play
// state is atomic: the API thread flips it, the device's thread reads it and ends the channel.
// While a channel is Playing, its reading end and the position heard belong to the device's
// thread; the API thread touches them only after taking the channel out of Playing and waiting
// for any Render under way to finish (Mixer::WaitForRender).
#include "audio/RingBuffer.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qw::audio {

enum class ChannelState { Stopped, Playing, Paused };

class Channel {
public:
    // Frames decoded per step, and the most the queue holds (about 0.74 s): enough to ride out
    // the decoding thread being kept off the processor for a long while.
    static constexpr size_t kDecodeBlockFrames = 1024;
    static constexpr size_t kQueueFrames = 32768;
    // Below this the queue asks to be topped up (over a third of a second still queued).
    static constexpr size_t kLowWaterFrames = kQueueFrames / 2;

    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // The whole play length in output frames, as known at load.
    virtual uint64_t LengthFrames() const = 0;
    // False while the decoder is still being prepared on another thread (a large module's
    // samples being read); the channel decodes nothing until then. Any thread may ask.
    virtual bool Ready() const { return true; }
    // Waits until Ready(): what the decoding thread would find given time (tests).
    virtual void WaitUntilReady() {}

    // --- Decoding side; the caller holds the decode lock.
    // Decodes into the queue until it is full, about `maxFrames` were added, or the data ends.
    void FillAhead(size_t maxFrames) noexcept;
    // True while the decoder is ready, the queue has room for another block and the data has not
    // ended.
    bool WantsDecoding() const;
    // True once the decoder has given everything (or failed), until the next Reposition. Any
    // thread may ask, without the lock.
    bool DecoderDone() const { return m_decoderDone.load(std::memory_order_acquire); }
    // Frames decoded and not yet heard. Any thread may ask, without the lock; the answer is
    // exact for the device's thread, and may be a little high elsewhere while it plays.
    size_t QueuedFrames() const { return m_queue.ReadableFrames(); }
    // Moves the decoder to output frame `frame` and empties the queue. The channel must be out of
    // the device's hands (see above). Returns false when the decoder cannot get there.
    bool Reposition(uint64_t frame) noexcept;

    // --- Play state, from any thread.
    ChannelState State() const { return m_state.load(); }
    void SetState(ChannelState state) { m_state.store(state); }
    // Playing becomes Paused; Paused stays. False when the channel is stopped (or ended meanwhile).
    bool PauseIfPlaying();
    // True once the channel has played to its end (it is then Stopped).
    bool Ended() const { return m_ended.load(); }
    uint64_t HeardFrames() const { return m_heardFrames.load(std::memory_order_relaxed); }
    // Frames the device played while the channel was Playing and not yet Ready(), its sound not
    // yet begun (a large module's samples still being read). Any thread may ask.
    uint64_t FramesBeforeReady() const {
        return m_framesBeforeReady.load(std::memory_order_relaxed);
    }

    // --- Reading side: the device's thread while Playing, else the API thread.
    // Records that the decoder was moved to `frame` (after Reposition).
    void SetHeardFrames(uint64_t frame);
    // Takes up to `frames` decoded frames into `out`; returns how many (0 unless Playing). At the
    // end of the data the channel becomes Stopped and Ended. Fewer without the end is an underrun.
    size_t Pull(int16_t* out, size_t frames) noexcept;
    // Drops up to `frames` decoded frames as if heard; returns how many were queued.
    size_t Discard(size_t frames) noexcept;
    // Marks the channel as played to its end.
    void MarkEnded();

protected:
    Channel() = default;
    // Decodes the next frames; fewer than asked only at the end of the data.
    virtual size_t Decode(int16_t* out, size_t frames) noexcept = 0;
    // Moves the decoder to output frame `frame` (0 = the beginning). Returns false on failure.
    virtual bool Seek(uint64_t frame) noexcept = 0;

private:
    RingBuffer m_queue{kQueueFrames};
    std::atomic<bool> m_decoderDone{false}; // written on the decoding side, read by the mixer
    std::array<int16_t, kDecodeBlockFrames * 2> m_decodeBlock{};

    std::atomic<ChannelState> m_state{ChannelState::Stopped};
    std::atomic<uint64_t> m_heardFrames{0};
    std::atomic<uint64_t> m_framesBeforeReady{0}; // written by the reading side only
    std::atomic<bool> m_ended{false};
};

} // namespace qw::audio
