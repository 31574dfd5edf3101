// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/Mp3Channel.h"

#include "audio/MpegSurvey.h"
#include "system/AudioOutput.h"

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace qw::audio {

namespace {

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

ssize_t ReadSource(void* handle, void* buffer, size_t count) {
    auto* stream = static_cast<SourceStream*>(handle);
    count = std::min<size_t>(count, SSIZE_MAX);
    return ssize_t(stream->sgetn(static_cast<char*>(buffer), std::streamsize(count)));
}

off_t SeekSource(void* handle, off_t offset, int whence) {
    auto* stream = static_cast<SourceStream*>(handle);
    std::ios_base::seekdir from = whence == SEEK_SET   ? std::ios_base::beg
                                  : whence == SEEK_CUR ? std::ios_base::cur
                                                       : std::ios_base::end;
    return off_t(stream->pubseekoff(offset, from, std::ios_base::in));
}

// Our PCM layout: stereo 16-bit, native byte order, at every rate MPEG audio has. Every rate stays
// allowed for the whole stream: a frame at a rate left out would make libmpg123 refuse the
// stream there and say so on the terminal, whatever its quiet flag.
void AllowEveryRate(mpg123_handle* handle) {
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

} // namespace

Mp3Channel::Mp3Channel(std::shared_ptr<const ByteSource> source)
    : m_source(std::move(source)), m_stream(m_source) {
    InitLibrary();
    int error = MPG123_OK;
    m_handle.reset(mpg123_new(nullptr, &error));
    if (!m_handle)
        throw std::runtime_error("mpg123_new failed");
    // Mono sources come out as stereo; ID3v2 text is never needed (the title is ID3v1), and not
    // parsing it keeps a mid-stream tag from allocating during playback. Seeking forward (only
    // the silent output does, to keep time) goes straight to the estimated place in the file
    // rather than reading every frame before it, which in a long mix is most of the file.
    mpg123_param(m_handle.get(), MPG123_FLAGS,
                 MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS | MPG123_SKIP_ID3V2 |
                     MPG123_FUZZY,
                 0.0);
    AllowEveryRate(m_handle.get());
    if (mpg123_replace_reader_handle(m_handle.get(), ReadSource, SeekSource, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(m_handle.get(), &m_stream) != MPG123_OK)
        throw std::runtime_error("not an MPEG audio stream");

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        throw std::runtime_error("no MPEG audio frame");
    mpg123_frameinfo info{};
    m_sourceChannels =
        mpg123_info(m_handle.get(), &info) == MPG123_OK && info.mode == MPG123_M_MONO ? 1 : 2;
    m_sourceRateHz = uint32_t(rate);
    m_decodedRateHz = m_sourceRateHz;

    // The length from the headers, without decoding or reading the whole file, less the
    // encoder's delay and padding that mpg123 leaves out when a LAME tag gives them.
    int64_t samples = 0;
    if (std::optional<MpegSurvey> survey = SurveyMpegAudio(*m_source)) {
        samples = int64_t(survey->samples);
        for (mpg123_state trimmed : {MPG123_ENC_DELAY, MPG123_ENC_PADDING}) {
            long value = 0;
            if (survey->counted &&
                mpg123_getstate(m_handle.get(), trimmed, &value, nullptr) == MPG123_OK && value > 0)
                samples -= value;
        }
        m_lengthCounted = !survey->estimated;
    } else {
        // Headers the survey does not walk (free format): mpg123's estimate from the file size.
        samples = int64_t(mpg123_length(m_handle.get()));
        m_lengthCounted = false;
    }
    if (samples <= 0)
        throw std::runtime_error("MPEG stream holds no audio");
    m_sourceFrames = uint64_t(samples);
    m_outputFrames = Resampler::OutputFrames(m_sourceFrames, m_sourceRateHz);
    if (!Seek(0))
        throw std::runtime_error("MPEG stream cannot rewind");
}

Mp3Channel::~Mp3Channel() = default;

void Mp3Channel::HandleDeleter::operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
}

void Mp3Channel::FollowDecodedRate() noexcept {
    // A stream whose rate changes midway (joined files, damaged headers) goes on at its new
    // rate, resampled from there; the length and places stay counted at the first rate.
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        uint32_t(rate) == m_decodedRateHz)
        return;
    m_decodedRateHz = uint32_t(rate);
    m_resampler.Reset(m_decodedRateHz);
}

bool Mp3Channel::DecodeNextFrame() noexcept {
    // Frames that yield nothing (format notices, trimmed encoder delay) are skipped, but never
    // without bound: a stream that keeps yielding nothing has ended.
    for (int attempt = 0; attempt < 64; ++attempt) {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int result = mpg123_decode_frame(m_handle.get(), &frameNumber, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT)
            FollowDecodedRate();
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
            if (bytes >= 4 && audio != nullptr) {
                m_pending = reinterpret_cast<const int16_t*>(audio);
                m_pendingFrames = bytes / 4;
                return true;
            }
            continue;
        }
        return false; // MPG123_DONE or an error that mpg123 could not resync past
    }
    return false;
}

size_t Mp3Channel::Decode(int16_t* out, size_t frames) noexcept {
    size_t produced = 0;
    while (produced < frames) {
        if (m_pendingFrames == 0 && !m_decoderDone && !DecodeNextFrame())
            m_decoderDone = true;
        size_t before = produced;
        if (m_decodedRateHz == uint32_t(kOutputRateHz)) {
            size_t n = std::min(m_pendingFrames, frames - produced);
            if (n > 0) // m_pending is null until a frame decodes, and memcpy takes no null
                std::memcpy(out + produced * 2, m_pending, n * 4);
            m_pending += n * 2;
            m_pendingFrames -= n;
            produced += n;
        } else {
            produced += m_resampler.Process(m_pending, m_pendingFrames, out + produced * 2,
                                            frames - produced, m_decoderDone);
        }
        if (produced == before && m_decoderDone)
            break;
    }
    return produced;
}

bool Mp3Channel::Seek(uint64_t frame) noexcept {
    if (frame == 0) {
        // Reopening clears the synthesis filter's history too, so a restart sounds exactly like
        // the first start rather than carrying a trace of where playback was.
        mpg123_close(m_handle.get());
        m_stream.pubseekpos(0, std::ios_base::in);
        if (mpg123_open_handle(m_handle.get(), &m_stream) != MPG123_OK)
            return false;
    } else {
        uint64_t sourceFrame = frame * m_sourceRateHz / uint64_t(kOutputRateHz);
        if (mpg123_seek(m_handle.get(), off_t(sourceFrame), SEEK_SET) < 0)
            return false;
    }
    m_decodedRateHz = m_sourceRateHz;
    FollowDecodedRate();
    m_resampler.Reset(m_decodedRateHz);
    m_pending = nullptr;
    m_pendingFrames = 0;
    m_decoderDone = false;
    return true;
}

} // namespace qw::audio
