// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/ModuleChannel.h"

#include "audio/TestHooks.h"

#include "system/AudioOutput.h"

#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <cstring>
#include <istream>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace qw::audio {

namespace {

// libopenmpt reports warnings to a stream; a hostile file must not flood the terminal.
class NullBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

struct SilentLog {
    NullBuffer buffer;
    std::ostream stream{&buffer};
};

// A module with its own silent log. libopenmpt keeps the stream it was given and writes to it
// for as long as the module lives, from whichever thread uses it: a stream of the loading
// thread's (which ends once the samples are in) would be written after that thread had freed
// it. The log is a base so that it is made before the module and outlives it.
class QuietModule final : private SilentLog, public openmpt::module {
public:
    QuietModule(std::istream& in, const std::map<std::string, std::string>& ctls)
        : openmpt::module(in, SilentLog::stream, ctls) {}
    explicit QuietModule(const std::vector<uint8_t>& data)
        : openmpt::module(data, SilentLog::stream) {}
};

enum class Part { Whole, WithoutSamples };

std::unique_ptr<openmpt::module> Load(std::istream& in, Part part) {
    // Play once and then report the end, rather than looping or fading out past the length.
    // No dither: the same module then always gives the same samples, which keeps every
    // comparison of output exact (the noise it would add is below hearing at 16 bits).
    // Seeking (the silent output skips by seeking) keeps notes that started earlier sounding.
    std::map<std::string, std::string> ctls = {
        {"play.at_end", "stop"}, {"dither", "0"}, {"seek.sync_samples", "1"}};
    if (part == Part::WithoutSamples) {
        // The title, orders and length come from the headers and patterns alone.
        ctls["load.skip_samples"] = "1";
        ctls["load.skip_plugins"] = "1";
    }
    return std::make_unique<QuietModule>(in, ctls);
}

void Configure(openmpt::module& module, const ModuleOptions& options) {
    module.set_repeat_count(0);
    module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH,
                            options.volumeRamping ? -1 : 0);
    if (!options.interpolate)
        module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
}

// Refuses, from its first bytes, a file that no module format begins like.
void ProbeHeader(const ByteSource& source) {
    std::vector<std::byte> head(
        std::min<uint64_t>(source.Size(), openmpt::probe_file_header_get_recommended_size()));
    head.resize(source.ReadAt(0, head.data(), head.size()));
    if (openmpt::probe_file_header(openmpt::probe_file_header_flags_default2, head.data(),
                                   head.size(),
                                   source.Size()) == openmpt::probe_file_header_result_failure)
        throw std::runtime_error("not a module");
}

} // namespace

ModuleChannel::ModuleChannel(std::shared_ptr<const ByteSource> source, ModuleOptions options,
                             std::function<void()> loaded)
    : m_options(options) {
    ProbeHeader(*source);
    if (source->Size() > kMaxModuleBytes)
        throw std::runtime_error("module too large");
    bool atOnce = source->Size() <= kLoadAtOnceBytes;
    SourceStream buffer(source);
    std::istream in(&buffer);
    std::unique_ptr<openmpt::module> facts = Load(in, atOnce ? Part::Whole : Part::WithoutSamples);

    double seconds = facts->get_duration_seconds();
    if (std::isfinite(seconds) && seconds > 0)
        m_lengthFrames = uint64_t(std::llround(seconds * kOutputRateHz));
    m_orderCount = uint32_t(std::max(0, facts->get_num_orders()));
    m_title = facts->get_metadata("title");

    if (atOnce && !m_options.settleInBackground) {
        Configure(*facts, m_options);
        m_module = std::move(facts);
        m_loadDone.store(true, std::memory_order_release);
        return;
    }
    if (atOnce) {
        m_loader =
            std::thread([this, module = std::move(facts), loaded = std::move(loaded)]() mutable {
                try {
                    Configure(*module, m_options);
                    m_loaded = std::move(module);
                } catch (...) {
                    // Nothing to play, as when a load in the background fails.
                }
                Done(loaded);
            });
        return;
    }
    source->ReadNoMoreThanAsked();
    m_loader = std::thread([this, source = std::move(source), loaded = std::move(loaded)] {
        LoadInBackground(source, loaded);
    });
}

ModuleChannel::~ModuleChannel() {
    m_cancelled.store(true);
    if (m_loader.joinable())
        m_loader.join();
}

namespace {

std::mutex loadHookMutex;
std::function<void(const std::atomic<bool>&)>& LoadHook() {
    static std::function<void(const std::atomic<bool>&)> hook;
    return hook;
}

} // namespace

void SetModuleLoadHookForTesting(std::function<void(const std::atomic<bool>& cancelled)> hook) {
    std::lock_guard lock(loadHookMutex);
    LoadHook() = std::move(hook);
}

void ModuleChannel::LoadInBackground(std::shared_ptr<const ByteSource> source,
                                     std::function<void()> loaded) {
    try {
        std::function<void(const std::atomic<bool>&)> hook;
        {
            std::lock_guard lock(loadHookMutex);
            hook = LoadHook();
        }
        if (hook)
            hook(m_cancelled);
        SourceStream buffer(std::move(source), &m_cancelled);
        std::istream in(&buffer);
        std::unique_ptr<openmpt::module> module = Load(in, Part::Whole);
        Configure(*module, m_options);
        m_loaded = std::move(module);
    } catch (...) {
        // Nothing to play: the channel ends as soon as it is played.
    }
    Done(loaded);
}

void ModuleChannel::Done(const std::function<void()>& loaded) {
    m_loadDone.store(true, std::memory_order_release);
    m_loadDone.notify_all();
    if (loaded)
        loaded();
}

void ModuleChannel::Adopt() noexcept {
    // Ready() first: it is what makes the loading thread's m_loaded visible here.
    if (m_module || !Ready() || !m_loaded)
        return;
    m_module = std::move(m_loaded);
    if (m_seekFrame > 0)
        Seek(m_seekFrame);
}

void WarmUpModuleDecoder() noexcept {
    // The smallest module every reader accepts: a 4-channel MOD header with one empty pattern.
    std::vector<uint8_t> mod(1084 + 64 * 4 * 4, 0);
    mod[950] = 1; // song length: one position, playing pattern 0
    std::memcpy(&mod[1080], "M.K.", 4);
    try {
        QuietModule warm(mod);
    } catch (...) {
    }
}

size_t ModuleChannel::Decode(int16_t* out, size_t frames) noexcept {
    Adopt();
    if (!m_module)
        return 0; // the load failed: no audio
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
    Adopt();
    if (!m_module) {
        // Still loading (or failed): the loaded module starts there.
        m_seekFrame = frame;
        return true;
    }
    try {
        m_module->set_position_seconds(double(frame) / kOutputRateHz);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace qw::audio
