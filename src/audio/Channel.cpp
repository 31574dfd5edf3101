#include "audio/Channel.h"

namespace qw::audio {

void Channel::Play(From from) {
    if (from == From::Start || m_ended) {
        // A decoder that cannot go back to its start has nothing left to play.
        if (!Seek(0)) {
            m_state = ChannelState::Stopped;
            return;
        }
        m_positionFrames = 0;
        m_ended = false;
    }
    m_state = ChannelState::Playing;
}

bool Channel::Pause() {
    if (m_state == ChannelState::Stopped)
        return false;
    m_state = ChannelState::Paused;
    return true;
}

size_t Channel::Pull(int16_t* out, size_t frames) noexcept {
    if (m_state != ChannelState::Playing)
        return 0;
    size_t done = Decode(out, frames);
    m_positionFrames += done;
    if (done < frames) {
        m_state = ChannelState::Stopped;
        m_ended = true;
    }
    return done;
}

void Channel::Skip(uint64_t frames) noexcept {
    if (m_state != ChannelState::Playing || frames == 0)
        return;
    uint64_t target = m_positionFrames + frames;
    if (target >= LengthFrames() || !Seek(target)) {
        m_positionFrames = LengthFrames();
        m_state = ChannelState::Stopped;
        m_ended = true;
        return;
    }
    m_positionFrames = target;
}

} // namespace qw::audio
