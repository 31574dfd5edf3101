// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/MpegSurvey.h"

#include "audio/ByteSource.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace qw::audio {

namespace {

constexpr size_t kBlockBytes = 64 * 1024;
// How far into the audio the first frame may lie (junk or padding after the tags).
constexpr uint64_t kFirstFrameSearchBytes = 64 * 1024;
// Frames read at each probe.
constexpr int kFramesPerProbe = 4;

// kbps by [MPEG 1 or not][layer - 1][index]
constexpr std::array<std::array<std::array<int, 16>, 3>, 2> kBitratesKbps = {{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}},
}};
constexpr std::array<uint32_t, 3> kMpeg1RatesHz = {44100, 48000, 32000};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Reads a source through one block at a time, so that walking headers a few hundred bytes
// apart costs one read per block.
class BlockReader {
public:
    explicit BlockReader(const ByteSource& source) : m_source(source), m_block(kBlockBytes) {}
    // `count` (at most a block) bytes at `position`, or null when the source ends before them.
    const uint8_t* At(uint64_t position, size_t count) {
        if (position < m_start || position + count > m_start + m_filled) {
            m_start = position;
            m_filled = m_source.ReadAt(position, m_block.data(), m_block.size());
        }
        return position + count <= m_start + m_filled ? m_block.data() + (position - m_start)
                                                      : nullptr;
    }

private:
    const ByteSource& m_source;
    std::vector<uint8_t> m_block;
    uint64_t m_start = 0;
    size_t m_filled = 0;
};

// The part of the source that holds audio: after an ID3v2 tag, before APE and ID3v1 tags.
struct AudioRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

AudioRange FindAudioRange(const ByteSource& source) {
    AudioRange range{0, source.Size()};
    uint8_t head[10];
    if (source.ReadAt(0, head, sizeof head) == sizeof head && std::memcmp(head, "ID3", 3) == 0) {
        // The size is "synchsafe": seven bits a byte. A footer adds ten more bytes.
        uint64_t size = uint64_t(head[6] & 0x7F) << 21 | uint64_t(head[7] & 0x7F) << 14 |
                        uint64_t(head[8] & 0x7F) << 7 | uint64_t(head[9] & 0x7F);
        range.begin = std::min(range.end, 10 + size + ((head[5] & 0x10) ? 10 : 0));
    }
    uint8_t tail[128];
    if (range.end - range.begin >= 128 && source.ReadAt(range.end - 128, tail, 128) == 128 &&
        std::memcmp(tail, "TAG", 3) == 0)
        range.end -= 128;
    uint8_t ape[32];
    if (range.end - range.begin >= 32 && source.ReadAt(range.end - 32, ape, 32) == 32 &&
        std::memcmp(ape, "APETAGEX", 8) == 0) {
        // The size counts the items and this footer; a header, when flagged, adds 32 bytes.
        uint64_t size = LittleEndian32(ape + 12) + ((ape[23] & 0x80) ? 32 : 0);
        range.end -= std::min(size, range.end - range.begin);
    }
    return range;
}

struct Frame {
    uint64_t position = 0;
    MpegFrameHeader header;
};

// The first frame at or after `from` whose successor is a frame of the same stream (or which
// ends the audio exactly): one lone match in other bytes is not enough.
std::optional<Frame> FindFrameRun(BlockReader& reader, uint64_t from, uint64_t limit,
                                  uint64_t audioEnd) {
    for (uint64_t at = from; at < limit && at + 4 <= audioEnd; ++at) {
        const uint8_t* bytes = reader.At(at, 4);
        if (bytes == nullptr)
            return std::nullopt;
        if (bytes[0] != 0xFF)
            continue;
        std::optional<MpegFrameHeader> header = ParseMpegFrameHeader(bytes);
        if (!header)
            continue;
        uint64_t next = at + header->frameBytes;
        if (next == audioEnd)
            return Frame{at, *header};
        if (next + 4 > audioEnd)
            continue;
        // The block may move for this read; the header found is kept by value.
        const uint8_t* following = reader.At(next, 4);
        if (following == nullptr)
            continue;
        std::optional<MpegFrameHeader> successor = ParseMpegFrameHeader(following);
        if (successor && successor->SameStream(*header))
            return Frame{at, *header};
    }
    return std::nullopt;
}

// The frame count that a Xing, Info or VBRI header in `first` gives, with the byte count it
// declares (0 when it gives none).
struct FrameCount {
    uint32_t frames = 0;
    uint32_t bytes = 0;
    // mpg123 passes over a Xing or Info frame, but decodes a VBRI frame as (silent) audio.
    bool decoded = false;
};

std::optional<FrameCount> ReadFrameCount(BlockReader& reader, const Frame& first) {
    if (first.header.layer != 3)
        return std::nullopt;
    const uint8_t* frame = reader.At(first.position, std::min<size_t>(first.header.frameBytes, 64));
    if (frame == nullptr)
        return std::nullopt;
    size_t available = std::min<size_t>(first.header.frameBytes, 64);
    bool crc = (frame[1] & 1) == 0;
    size_t sideInfo =
        first.header.version == 1 ? (first.header.mono ? 17 : 32) : (first.header.mono ? 9 : 17);
    // After the side information; encoders that set the CRC flag do not always leave room for
    // the CRC before the mark, so both places are looked at.
    for (size_t xing : {4 + sideInfo + (crc ? 2 : 0), 4 + sideInfo}) {
        if (xing + 16 > available || (std::memcmp(frame + xing, "Xing", 4) != 0 &&
                                      std::memcmp(frame + xing, "Info", 4) != 0))
            continue;
        uint32_t flags = BigEndian32(frame + xing + 4);
        FrameCount count; // a header without a count still marks a frame without audio
        if (flags & 1)
            count.frames = BigEndian32(frame + xing + 8);
        if (flags & 2)
            count.bytes = BigEndian32(frame + xing + (flags & 1 ? 12 : 8));
        return count;
    }
    constexpr size_t kVbri = 4 + 32;
    if (kVbri + 18 <= available && std::memcmp(frame + kVbri, "VBRI", 4) == 0)
        return FrameCount{BigEndian32(frame + kVbri + 14), BigEndian32(frame + kVbri + 10), true};
    return std::nullopt;
}

struct Tally {
    uint64_t frames = 0;
    uint64_t bytes = 0;
    bool oneBitrate = true;
    int bitrateKbps = 0;
    void Add(const MpegFrameHeader& header) {
        if (frames == 0 && bytes == 0)
            bitrateKbps = header.bitrateKbps;
        oneBitrate = oneBitrate && header.bitrateKbps == bitrateKbps;
        ++frames;
        bytes += header.frameBytes;
    }
};

} // namespace

bool MpegFrameHeader::SameStream(const MpegFrameHeader& other) const {
    return version == other.version && layer == other.layer && sampleRateHz == other.sampleRateHz;
}

std::optional<MpegFrameHeader> ParseMpegFrameHeader(const uint8_t* bytes) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return std::nullopt;
    int versionBits = (bytes[1] >> 3) & 3;
    int layerBits = (bytes[1] >> 1) & 3;
    int bitrateIndex = bytes[2] >> 4;
    int rateIndex = (bytes[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3)
        return std::nullopt;
    MpegFrameHeader header;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
    header.layer = 4 - layerBits;
    header.bitrateKbps =
        kBitratesKbps[header.version == 1 ? 0 : 1][size_t(header.layer - 1)][size_t(bitrateIndex)];
    header.sampleRateHz = kMpeg1RatesHz[size_t(rateIndex)] >> (header.version - 1);
    header.padded = (bytes[2] & 2) != 0;
    header.mono = (bytes[3] >> 6) == 3;
    uint32_t bitsPerSecond = uint32_t(header.bitrateKbps) * 1000;
    if (header.layer == 1) {
        header.samplesPerFrame = 384;
        header.frameBytes = (12 * bitsPerSecond / header.sampleRateHz + header.padded) * 4;
    } else {
        header.samplesPerFrame = header.layer == 3 && header.version != 1 ? 576 : 1152;
        header.frameBytes =
            header.samplesPerFrame / 8 * bitsPerSecond / header.sampleRateHz + header.padded;
    }
    return header;
}

std::optional<MpegSurvey> SurveyMpegAudio(const ByteSource& source) {
    AudioRange audio = FindAudioRange(source);
    BlockReader reader(source);
    std::optional<Frame> first = FindFrameRun(
        reader, audio.begin, std::min(audio.end, audio.begin + kFirstFrameSearchBytes), audio.end);
    if (!first)
        return std::nullopt;
    const MpegFrameHeader stream = first->header;
    uint64_t position = first->position;

    std::optional<FrameCount> count = ReadFrameCount(reader, *first);
    if (count) {
        if (!count->decoded)
            position += stream.frameBytes;
        // Taken at its word when walking every frame would cost too much, unless the file holds
        // fewer bytes than the header declares (cut short): then what is there is walked.
        bool cut = count->bytes != 0 && count->bytes > audio.end;
        uint64_t frames = uint64_t(count->frames) + (count->decoded ? 1 : 0);
        if (!cut && count->frames > 0 && audio.end - position > kExactScanBytes)
            return MpegSurvey{frames * stream.samplesPerFrame, true, false};
    }

    // Walk the headers, passing over anything that is not a frame of this stream.
    Tally tally;
    uint64_t scanEnd = std::min(audio.end, position + kExactScanBytes);
    while (position < scanEnd && position + 4 <= audio.end) {
        const uint8_t* bytes = reader.At(position, 4);
        if (bytes == nullptr)
            break;
        std::optional<MpegFrameHeader> header = ParseMpegFrameHeader(bytes);
        if (header && header->SameStream(stream) && position + header->frameBytes <= audio.end) {
            tally.Add(*header);
            position += header->frameBytes;
        } else {
            ++position;
        }
    }
    if (position + 4 > audio.end) {
        // mpg123 keeps to the header's count (and its delay and padding) unless the frames
        // fall short of it.
        bool borneOut = count && count->frames > 0 &&
                        uint64_t(count->frames) + (count->decoded ? 1 : 0) <= tally.frames;
        return MpegSurvey{tally.frames * stream.samplesPerFrame, borneOut, false};
    }
    const uint64_t walkedFrames = tally.frames;

    // The rest is measured, not walked: a few frames at evenly spread places.
    uint64_t rest = audio.end - position;
    for (int probe = 0; probe < kProbes; ++probe) {
        uint64_t at = position + rest * uint64_t(2 * probe + 1) / uint64_t(2 * kProbes);
        std::optional<Frame> found = FindFrameRun(reader, at, at + 8192, audio.end);
        for (int i = 0; found && i < kFramesPerProbe; ++i) {
            if (!found->header.SameStream(stream))
                break;
            tally.Add(found->header);
            uint64_t next = found->position + found->header.frameBytes;
            const uint8_t* bytes = next + 4 <= audio.end ? reader.At(next, 4) : nullptr;
            std::optional<MpegFrameHeader> header =
                bytes ? ParseMpegFrameHeader(bytes) : std::nullopt;
            found = header ? std::optional<Frame>(Frame{next, *header}) : std::nullopt;
        }
    }
    if (tally.frames == 0)
        return MpegSurvey{0, false, true};
    // At one bitrate the mean frame, padding included, is exactly this many bytes.
    double meanBytes = tally.oneBitrate ? double(stream.samplesPerFrame) / 8.0 * tally.bitrateKbps *
                                              1000.0 / stream.sampleRateHz
                                        : double(tally.bytes) / double(tally.frames);
    uint64_t frames = walkedFrames + uint64_t(std::llround(double(rest) / meanBytes));
    return MpegSurvey{frames * stream.samplesPerFrame, false, true};
}

} // namespace qw::audio
