// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An MP3 stream (MPEG 1, 2 and 2.5 layer III, and whatever else libmpg123 decodes) played from its
// source as it goes: the file is read a block at a time while decoding runs ahead, so neither the
// file nor a decoded copy of the track is ever held whole; sources at other rates are resampled
// to 44100 Hz. Opening reads the file's first frames and a few headers further on (MpegSurvey),
// whatever its size.
#include "audio/ByteSource.h"
#include "audio/Channel.h"
#include "audio/Resampler.h"

#include <cstdint>
#include <memory>

struct mpg123_handle_struct;

namespace qw::audio {

class Mp3Channel final : public Channel {
public:
    // Opens the stream in `source`. Throws std::runtime_error when no audio can be decoded from it.
    explicit Mp3Channel(std::shared_ptr<const ByteSource> source);
    ~Mp3Channel() override;

    uint64_t LengthFrames() const override { return m_outputFrames; }
    // The decoded stream's own format.
    uint32_t SourceRateHz() const { return m_sourceRateHz; }
    uint32_t SourceChannels() const { return m_sourceChannels; }
    uint64_t SourceFrames() const { return m_sourceFrames; }
    // False when SourceFrames() was measured from frame sizes rather than counted (a long file
    // without a frame count in its first frame).
    bool LengthCounted() const { return m_lengthCounted; }

private:
    size_t Decode(int16_t* out, size_t frames) noexcept override;
    bool Seek(uint64_t frame) noexcept override;
    // Decodes the next MPEG frame into m_pending; false at the end of the data or on an error.
    bool DecodeNextFrame() noexcept;
    // Takes the rate of the frames libmpg123 now hands out, where it changed.
    void FollowDecodedRate() noexcept;

    std::shared_ptr<const ByteSource> m_source;
    SourceStream m_stream; // mpg123 reads through it, on the decoding side only
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };
    // Owned from the first line of the constructor, so a throw from it cannot leak the decoder.
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> m_handle;
    uint32_t m_sourceRateHz = 0;  // the first frame's: length and places are counted in it
    uint32_t m_decodedRateHz = 0; // the frames' now
    uint32_t m_sourceChannels = 0;
    uint64_t m_sourceFrames = 0;
    uint64_t m_outputFrames = 0;
    bool m_lengthCounted = true;

    Resampler m_resampler;
    const int16_t* m_pending = nullptr; // decoded stereo frames not yet used, inside mpg123
    size_t m_pendingFrames = 0;
    bool m_decoderDone = false;
};

} // namespace qw::audio
