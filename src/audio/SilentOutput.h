#pragma once
// Stands in for a sound device when there is none: consumes the mixer's audio in real time, as
// measured by qw::GetTickCount(), whenever it is pumped. Channels therefore advance, end and
// report stopped after their real duration, though nothing is heard.
#include <cstdint>

namespace qw::audio {

class Mixer;

class SilentOutput {
public:
    explicit SilentOutput(Mixer& mixer);
    // Starts counting from now; time before this is never consumed.
    void Restart();
    // Moves the mixer on by the frames due since the last pump (or Restart).
    void Pump();

private:
    Mixer& m_mixer;
    uint32_t m_lastTick = 0;
    uint64_t m_remainder = 0; // frame fractions carried over, in 1/1000 frames
};

} // namespace qw::audio
