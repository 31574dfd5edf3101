#pragma once
// An MP3 stream (MPEG 1, 2 and 2.5 layer III, and whatever else libmpg123 decodes) played from the
// file's bytes held in memory. Decoding happens a frame at a time as the mixer pulls, so no whole
// decoded copy of the track is ever kept; sources at other rates are resampled to 44100 Hz.
#include "audio/Channel.h"
#include "audio/Resampler.h"

#include <cstdint>
#include <memory>
#include <vector>

struct mpg123_handle_struct;

namespace qw::audio {

// mpg123 reads the file's bytes through this cursor.
struct Mp3MemoryReader {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

class Mp3Channel final : public Channel {
public:
    // Takes the file's bytes. Throws std::runtime_error when no audio can be decoded from them.
    explicit Mp3Channel(std::vector<uint8_t> bytes);
    ~Mp3Channel() override;

    uint64_t LengthFrames() const override { return m_outputFrames; }
    // The decoded stream's own format.
    uint32_t SourceRateHz() const { return m_sourceRateHz; }
    uint32_t SourceChannels() const { return m_sourceChannels; }
    uint64_t SourceFrames() const { return m_sourceFrames; }

private:
    size_t Decode(int16_t* out, size_t frames) noexcept override;
    bool Seek(uint64_t frame) noexcept override;
    // Decodes the next MPEG frame into m_pending; false at the end of the data or on an error.
    bool DecodeNextFrame() noexcept;

    std::vector<uint8_t> m_bytes;
    Mp3MemoryReader m_reader;
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };
    // Owned from the first line of the constructor, so a throw from it cannot leak the decoder.
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> m_handle;
    uint32_t m_sourceRateHz = 0;
    uint32_t m_sourceChannels = 0;
    uint64_t m_sourceFrames = 0;
    uint64_t m_outputFrames = 0;

    Resampler m_resampler;
    const int16_t* m_pending = nullptr; // decoded stereo frames not yet used, inside mpg123
    size_t m_pendingFrames = 0;
    bool m_decoderDone = false;
};

} // namespace qw::audio
