#pragma once
// One playable sound (a module or a stream) as the mixer sees it: a source of 44100 Hz stereo
// 16-bit frames with a play state and a position. Everything here except the constructor and
// the facts fixed at load runs under the mixer's lock; Pull() runs on the device's thread.
#include <cstddef>
#include <cstdint>

namespace qw::audio {

enum class ChannelState { Stopped, Playing, Paused };

class Channel {
public:
    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    ChannelState State() const { return m_state; }
    uint64_t PositionFrames() const { return m_positionFrames; }
    // The whole play length in output frames, as known at load.
    virtual uint64_t LengthFrames() const = 0;

    enum class From { Start, Current };
    // Starts playing. A channel that reached its end always starts again from the beginning.
    void Play(From from);
    // Pauses a playing channel; returns false (and changes nothing) when it was not playing.
    bool Pause();
    // Stops, keeping the position.
    void Stop() { m_state = ChannelState::Stopped; }

    // Renders up to `frames` frames of a playing channel into `out`; returns how many were
    // written. Fewer than asked means the end was reached, and the channel is then stopped.
    // Never allocates, blocks or throws.
    size_t Pull(int16_t* out, size_t frames) noexcept;
    // Moves a playing channel on by `frames` without producing sound, stopping it at its end.
    void Skip(uint64_t frames) noexcept;

protected:
    Channel() = default;
    // Decodes the next frames; fewer than asked only at the end of the data.
    virtual size_t Decode(int16_t* out, size_t frames) noexcept = 0;
    // Moves the decoder to output frame `frame` (0 = the beginning). Returns false on failure.
    virtual bool Seek(uint64_t frame) noexcept = 0;

private:
    ChannelState m_state = ChannelState::Stopped;
    uint64_t m_positionFrames = 0;
    bool m_ended = false;
};

} // namespace qw::audio
