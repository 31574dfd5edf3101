// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The length of an MPEG audio file found from its frame headers, without decoding and without
// reading the whole file: a long mix costs the same few reads as a short song.
//
// The headers of a file's first kExactScanBytes are walked one by one: a file that ends within
// them is counted exactly. A longer file that says how many frames it holds (a Xing, Info or
// VBRI header in its first frame) is taken at its word, unless it holds fewer bytes than that
// header says (cut short). Any other long file is measured from its frame sizes: constant
// bitrate (every header seen agrees) gives the exact count, a varying one an estimate from the
// mean size of the frames seen at the start and at kProbes places spread over the rest.
#include <cstdint>
#include <optional>

namespace qw::audio {

class ByteSource;

// One MPEG audio frame header (MPEG 1, 2 or 2.5; layer I, II or III).
struct MpegFrameHeader {
    int version = 0; // 1 = MPEG 1, 2 = MPEG 2, 3 = MPEG 2.5
    int layer = 0;   // 1, 2 or 3
    int bitrateKbps = 0;
    uint32_t sampleRateHz = 0;
    bool padded = false;
    bool mono = false;
    uint32_t frameBytes = 0;
    uint32_t samplesPerFrame = 0;
    // Whether `other` belongs to the same stream: version, layer and rate agree.
    bool SameStream(const MpegFrameHeader& other) const;
};

// The header at `bytes` (4 bytes), or nullopt when they are not one. Free-format frames (no
// bitrate) are refused: their size cannot be known from the header.
std::optional<MpegFrameHeader> ParseMpegFrameHeader(const uint8_t* bytes);

struct MpegSurvey {
    // The frames that give audio (a Xing/Info/VBRI frame is not one), times their samples. The
    // decoder leaves out the encoder's delay and padding when a LAME tag gives them.
    uint64_t samples = 0;
    // True when the first frame carries a frame count and the file bears it out (walked) or is
    // too long to walk and not shorter than the header says. Only then does the decoder take
    // the encoder's delay and padding off: it does not for a file cut short.
    bool counted = false;
    // True when the length was measured from frame sizes rather than every frame walked or
    // counted from the header (exact all the same at one bitrate, up to junk between frames).
    bool estimated = false;
};

constexpr uint64_t kExactScanBytes = 1024 * 1024;
constexpr int kProbes = 8;

// Surveys the MPEG audio in `source` (after an ID3v2 tag, before an ID3v1 tag). nullopt when no
// run of valid frame headers is found near its start.
std::optional<MpegSurvey> SurveyMpegAudio(const ByteSource& source);

} // namespace qw::audio
