#include "audio/ModuleChannel.h"

#include "audio/AudioOutput.h"

#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace qw::audio {

namespace {

// libopenmpt reports load warnings to a stream; a hostile file must not flood the terminal.
class NullBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

std::ostream& SilentLog() {
    static NullBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

} // namespace

ModuleChannel::ModuleChannel(std::span<const uint8_t> data, ModuleOptions options) {
    if (data.empty())
        throw std::runtime_error("empty module");
    // Play once and then report the end, rather than looping or fading out past the length.
    // No dither: the same module then always gives the same samples, which keeps every
    // comparison of output exact (the noise it would add is below hearing at 16 bits).
    // Seeking (the silent output skips by seeking) keeps notes that started earlier sounding.
    const std::map<std::string, std::string> ctls = {
        {"play.at_end", "stop"}, {"dither", "0"}, {"seek.sync_samples", "1"}};
    m_module = std::make_unique<openmpt::module>(data.data(), data.size(), SilentLog(), ctls);
    m_module->set_repeat_count(0);
    m_module->set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH,
                               options.volumeRamping ? -1 : 0);
    if (!options.interpolate)
        m_module->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);

    double seconds = m_module->get_duration_seconds();
    if (std::isfinite(seconds) && seconds > 0)
        m_lengthFrames = uint64_t(std::llround(seconds * kOutputRateHz));
    m_orderCount = uint32_t(std::max(0, m_module->get_num_orders()));
    m_title = m_module->get_metadata("title");
}

ModuleChannel::~ModuleChannel() = default;

void WarmUpModuleDecoder() noexcept {
    // The smallest module every reader accepts: a 4-channel MOD header with one empty pattern.
    std::vector<uint8_t> mod(1084 + 64 * 4 * 4, 0);
    mod[950] = 1; // song length: one position, playing pattern 0
    std::memcpy(&mod[1080], "M.K.", 4);
    try {
        ModuleChannel warm(mod, ModuleOptions{});
    } catch (...) {
    }
}

size_t ModuleChannel::Decode(int16_t* out, size_t frames) noexcept {
    size_t done = 0;
    try {
        // A short read is only promised at the song's end; keep asking until it says so.
        while (done < frames) {
            size_t got = m_module->read_interleaved_stereo(kOutputRateHz, frames - done,
                                                           out + done * kOutputChannels);
            if (got == 0)
                break;
            done += got;
        }
    } catch (...) {
    }
    return done;
}

bool ModuleChannel::Seek(uint64_t frame) noexcept {
    try {
        m_module->set_position_seconds(double(frame) / kOutputRateHz);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace qw::audio
