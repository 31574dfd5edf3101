// SPDX-License-Identifier: GPL-2.0-or-later
// What playing music through the engine costs next to decoding it with libopenmpt or libmpg123
// alone, and what the device's thread goes through in Render (time, allocations, underruns)
// while the program's thread keeps calling the API.
//
//   build/bench/bench_audio_mixer
//
// Music: a 4-channel MOD and a 32-channel S3M from the corpus, a busy 32-channel XM and a
// 30-second 320 kbit/s MP3 written by the benchmark itself. Each pair (Direct / Engine) decodes
// the same file with the same settings, 1024 frames a step; time is the whole process's CPU, so
// the decoding thread counts.
//   BM_<music>_Direct / _Engine: flat out. On a shared machine the times wander; instruction
//     counts do not:
//       QW_BENCH_STEPS=500 valgrind --tool=callgrind build/bench/bench_audio_mixer
//           --benchmark_filter='^BM_Mp3_320k_Engine/'   (then again with 2500)
//     and (Ir at 2500 - Ir at 500) / 2000 is one step's instructions.
//   BM_<music>_RealTime_Direct / _Engine: listening, one device request every 23.2 ms; the CPU
//     column is the cost of one request's worth of audio, wake-ups included.
#include "audio/AudioEngine.h"
#include "audio/Bass.h"
#include "audio/TestHooks.h"
#include "system/Platform.h"

#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.hpp>
#include <mpg123.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

// --- Allocation count: every malloc (C and C++) made while t_counting is set on that thread.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
namespace {
thread_local bool t_counting = false;
std::atomic<long> g_allocations{0};
void Count() {
    if (t_counting)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace
extern "C" void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t size) {
    Count();
    return __libc_realloc(p, size);
}
extern "C" void free(void* p) {
    __libc_free(p);
}

namespace {

namespace fs = std::filesystem;
constexpr size_t kStepFrames = 1024;
constexpr int kRateHz = 44100;

std::string CorpusFile(const char* name) {
    fs::path path = fs::path(QW_CORPUS_DIR) / "music" / "modules" / name;
    return fs::exists(path) ? path.string() : std::string();
}

// Files the benchmark writes for itself, removed at exit.
const fs::path& ScratchFolder() {
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("qw-bench-audio-" + std::to_string(getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 32-channel FastTracker 2 XM in which every channel keeps sounding for its two minutes:
// notes on each channel every 8 rows, over four looped instruments (8- and 16-bit), with
// vibrato or arpeggio on two channels in three. A busy 32-channel song, which the corpus lacks
// as XM or IT (its 32-channel IT lasts half a second).
std::string Xm32Fixture() {
    static const std::string path = [] {
        constexpr int kChannels = 32, kRows = 64, kPatterns = 4, kOrders = 16, kInstruments = 4;
        std::vector<uint8_t> xm;
        auto text = [&](const char* t, size_t width) {
            for (size_t i = 0; i < width; ++i)
                xm.push_back(i < std::strlen(t) ? uint8_t(t[i]) : 0);
        };
        text("Extended Module: ", 17);
        text("busy 32 channels", 20);
        xm.push_back(0x1A);
        text("qw bench", 20);
        Put16(xm, 0x0104);
        Put32(xm, 276);
        for (unsigned v : {kOrders, 0, kChannels, kPatterns, kInstruments, 1, 6, 125})
            Put16(xm, v);
        for (int i = 0; i < 256; ++i)
            xm.push_back(i < kOrders ? uint8_t(i % kPatterns) : 0);
        for (int pattern = 0; pattern < kPatterns; ++pattern) {
            std::vector<uint8_t> cells;
            for (int row = 0; row < kRows; ++row) {
                for (int c = 0; c < kChannels; ++c) {
                    bool note = row % 8 == c % 8;
                    int effect = c % 3 == 0 ? 4 : c % 3 == 1 ? 0 : -1; // vibrato, arpeggio
                    uint8_t flags = 0x80;
                    if (note)
                        flags |= 0x01 | 0x02 | 0x04;
                    if (effect >= 0)
                        flags |= 0x08 | 0x10;
                    cells.push_back(flags);
                    if (note) {
                        cells.push_back(uint8_t(37 + (c * 5 + row / 8 * 7 + pattern * 3) % 36));
                        cells.push_back(uint8_t(1 + c % kInstruments));
                        cells.push_back(uint8_t(0x10 + 32 + (c % 4) * 8));
                    }
                    if (effect == 4) {
                        cells.push_back(4);
                        cells.push_back(note ? 0x46 : 0x00);
                    } else if (effect == 0) {
                        cells.push_back(0);
                        cells.push_back(0x37);
                    }
                }
            }
            Put32(xm, 9);
            xm.push_back(0);
            Put16(xm, kRows);
            Put16(xm, unsigned(cells.size()));
            xm.insert(xm.end(), cells.begin(), cells.end());
        }
        for (int instrument = 0; instrument < kInstruments; ++instrument) {
            bool wide = instrument % 2 == 1;
            size_t frames = size_t(64) << instrument; // 64 to 512 sample frames a loop
            size_t at = xm.size();
            Put32(xm, 263);
            text("wave", 22);
            xm.push_back(0);
            Put16(xm, 1);
            Put32(xm, 40);
            xm.resize(at + 263, 0);
            uint32_t bytes = uint32_t(frames * (wide ? 2 : 1));
            Put32(xm, bytes);
            Put32(xm, 0);
            Put32(xm, bytes);
            xm.push_back(64);
            xm.push_back(0);
            xm.push_back(uint8_t(1 | (wide ? 0x10 : 0))); // forward loop
            xm.push_back(uint8_t(48 + instrument * 48));  // panning
            xm.push_back(uint8_t(12 * (3 - instrument))); // relative note
            xm.push_back(0);
            text("wave", 22);
            int previous = 0; // stored as deltas
            for (size_t i = 0; i < frames; ++i) {
                double phase = 2 * M_PI * double(i) / double(frames);
                double v = std::sin(phase) * 0.6 + std::sin(3 * phase + instrument) * 0.3;
                int value = int(std::lround(v * (wide ? 32767 : 127)));
                int delta = value - previous;
                previous = value;
                if (wide)
                    Put16(xm, unsigned(uint16_t(int16_t(delta))));
                else
                    xm.push_back(uint8_t(int8_t(delta)));
            }
        }
        std::string file = (ScratchFolder() / "busy32.xm").string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(xm.data()), std::streamsize(xm.size()));
        return file;
    }();
    return path;
}

// A 30-second 320 kbit/s MP3 of a chord with a little noise, encoded once by lame: a stream
// long enough that restarts at its end (which throw away what was decoded ahead) stay rare, as
// in real listening. Without lame the short test fixture stands in.
std::string Mp3Fixture() {
    static const std::string path = [] {
        std::string fixture =
            std::string(QW_SOURCE_DIR) + "/tests/audio/fixtures/tone_44k_320k.mp3";
        std::string wav = (ScratchFolder() / "chord.wav").string();
        std::string mp3 = (ScratchFolder() / "chord.mp3").string();
        constexpr uint32_t kRate = 44100, kFrames = kRate * 30;
        std::ofstream out(wav, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + kFrames * 4);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(2);
        u32(kRate);
        u32(kRate * 4);
        u16(4);
        u16(16);
        out.write("data", 4);
        u32(kFrames * 4);
        uint32_t noise = 12345;
        for (uint32_t i = 0; i < kFrames; ++i) {
            double t = double(i) / kRate;
            double chord = std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                           std::sin(2 * M_PI * 329.6 * t);
            noise = noise * 1664525u + 1013904223u;
            double hiss = (double(noise >> 16) / 65536.0 - 0.5) * 0.2;
            u16(uint16_t(int16_t(6000 * chord + 3000 * hiss)));
            u16(uint16_t(int16_t(6000 * chord - 3000 * hiss)));
        }
        out.close();
        std::string command = "lame --quiet -b 320 '" + wav + "' '" + mp3 + "' 2>/dev/null";
        bool encoded = std::system(command.c_str()) == 0 && fs::exists(mp3);
        fs::remove(wav);
        return encoded ? mp3 : fixture;
    }();
    return path;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A machine whose sound device renders only when the benchmark asks.
class BenchPlatform final : public qw::Platform {
public:
    uint32_t TickCount() override { return 0; }
    qw::Point CursorPos() override { return {}; }
    bool WaitEvent(qw::InputEvent&, std::optional<uint32_t>) override { return false; }
    void Present(const qw::Framebuffer&, std::span<const qw::Rect>) override {}
    qw::DisplayMode CurrentDisplayMode() override { return {}; }
    void ChangeDisplayMode(const qw::DisplayMode&) override {}
    void ShowScreen(bool) override {}
    void SetTitle(const std::string&) override {}
    std::unique_ptr<qw::AudioOutput> OpenAudioOutput() override {
        return std::make_unique<Output>(this);
    }
    qw::AudioSource* source = nullptr;

private:
    struct Output final : qw::AudioOutput {
        explicit Output(BenchPlatform* p) : platform(p) {}
        bool Start(qw::AudioSource& s) override {
            platform->source = &s;
            return true;
        }
        void Stop() override { platform->source = nullptr; }
        BenchPlatform* platform;
    };
};

// Opens the engine on a BenchPlatform for one benchmark run.
struct EngineSession {
    BenchPlatform platform;
    EngineSession() {
        qw::SetCurrentPlatform(&platform);
        BASS_Free();
        BASS_Init(1, 44100, 0, nullptr, nullptr);
    }
    ~EngineSession() {
        BASS_Free();
        qw::SetCurrentPlatform(nullptr);
    }
};

// --- The music played by each pair, and the same music decoded by its library alone.

enum class Kind { Module, Mp3 };
struct Music {
    const char* name;
    Kind kind;
    std::string (*path)();
};
const Music kMusic[] = {
    {"Mod4ch", Kind::Module, [] { return CorpusFile("tecnoballz.mod"); }},
    {"S3m32ch", Kind::Module, [] { return CorpusFile("gd-giirm.s3m"); }},
    {"Xm32ch", Kind::Module, Xm32Fixture},
    {"Mp3_320k", Kind::Mp3, Mp3Fixture},
};

// One step: the next kStepFrames frames into `out`, from the beginning again at the end.
class DirectDecoder {
public:
    virtual ~DirectDecoder() = default;
    virtual void Step(int16_t* out) = 0;
};

// libopenmpt with the settings the engine gives the magazine's modules (flags 0x18200).
class DirectModule final : public DirectDecoder {
public:
    explicit DirectModule(const std::string& path)
        : m_bytes(Bytes(path)), m_module(m_bytes.data(), m_bytes.size(), m_log,
                                         {{"play.at_end", "stop"}, {"dither", "0"}}) {
        m_module.set_repeat_count(0);
        m_module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, -1);
        m_module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    }
    void Step(int16_t* out) override {
        if (m_module.read_interleaved_stereo(kRateHz, kStepFrames, out) < kStepFrames)
            m_module.set_position_seconds(0);
    }

private:
    std::vector<uint8_t> m_bytes;
    std::ostringstream m_log;
    openmpt::module m_module;
};

struct MemoryFile {
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

ssize_t ReadMemory(void* handle, void* out, size_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    size_t n = std::min<size_t>(count, size_t(file->size - file->position));
    std::memcpy(out, file->data + file->position, n);
    file->position += int64_t(n);
    return ssize_t(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->size;
    if (base + offset < 0 || base + offset > file->size)
        return -1;
    file->position = base + offset;
    return off_t(file->position);
}

// libmpg123 reading the file's bytes from memory, 44100 Hz stereo 16-bit.
class DirectMp3 final : public DirectDecoder {
public:
    explicit DirectMp3(const std::string& path)
        : m_bytes(Bytes(path)), m_file{m_bytes.data(), int64_t(m_bytes.size()), 0} {
        mpg123_init();
        m_handle = mpg123_new(nullptr, nullptr);
        mpg123_param(m_handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_STEREO,
                     0.0);
        mpg123_format_none(m_handle);
        mpg123_format(m_handle, kRateHz, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_replace_reader_handle(m_handle, ReadMemory, SeekMemory, nullptr);
        Restart();
    }
    ~DirectMp3() override {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
    void Step(int16_t* out) override {
        size_t done = 0, wanted = kStepFrames * 2 * sizeof(int16_t);
        while (done < wanted) {
            size_t got = 0;
            int result = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(out) + done,
                                     wanted - done, &got);
            done += got;
            if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT))
                Restart();
        }
    }

private:
    void Restart() {
        mpg123_close(m_handle);
        m_file.position = 0;
        mpg123_open_handle(m_handle, &m_file);
    }
    std::vector<uint8_t> m_bytes;
    MemoryFile m_file;
    mpg123_handle* m_handle = nullptr;
};

std::unique_ptr<DirectDecoder> OpenDirect(const Music& music, const std::string& path) {
    if (music.kind == Kind::Module)
        return std::make_unique<DirectModule>(path);
    return std::make_unique<DirectMp3>(path);
}

DWORD OpenEngine(const Music& music, const std::string& path) {
    if (music.kind == Kind::Module)
        return BASS_MusicLoad(0, path.c_str(), 0, 0, 0x18200, 0);
    return BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
}

void ReportAudio(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kStepFrames));
    // Seconds of audio per second of CPU: how many times faster than real time.
    state.counters["x_realtime"] = benchmark::Counter(
        double(state.iterations()) * kStepFrames / kRateHz, benchmark::Counter::kIsRate);
}

// --- Flat out: 1024 frames a step as fast as they come. The engine's steps decode ahead on this
// thread (through the test hook) and render, so both sides do the same decoding on one thread.

void DirectFlatOut(benchmark::State& state, const Music& music) {
    std::string path = music.path();
    if (path.empty()) {
        state.SkipWithError("corpus absent");
        return;
    }
    std::unique_ptr<DirectDecoder> decoder = OpenDirect(music, path);
    std::vector<int16_t> buffer(kStepFrames * 2);
    for (auto _ : state) {
        decoder->Step(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    ReportAudio(state);
}

void EngineFlatOut(benchmark::State& state, const Music& music) {
    EngineSession session;
    std::string path = music.path();
    DWORD channel = path.empty() ? 0 : OpenEngine(music, path);
    if (channel == 0) {
        state.SkipWithError("corpus absent or file unplayable");
        return;
    }
    BASS_ChannelPlay(channel, 1);
    std::vector<int16_t> buffer(kStepFrames * 2);
    for (auto _ : state) {
        qw::audio::FillDecodeAheadForTesting();
        session.platform.source->Render(buffer.data(), kStepFrames);
        if (BASS_ChannelIsActive(channel) != BASS_ACTIVE_PLAYING)
            BASS_ChannelPlay(channel, 1);
        benchmark::DoNotOptimize(buffer.data());
    }
    ReportAudio(state);
}

// --- Real time: what listening costs. A device thread asks for 1024 frames every 23.2 ms, as the
// SDL device does. Direct: the device decodes in its callback with the library alone, the
// cheapest a player can be. Engine: the device renders, the engine's decoding thread decodes at
// the pace it chooses. Process CPU per iteration (one device period) includes every thread; the
// queue is filled before timing starts, so start-up decoding is not counted.

constexpr auto kDevicePeriod =
    std::chrono::nanoseconds(int64_t(kStepFrames) * 1'000'000'000 / kRateHz);

void DirectRealTime(benchmark::State& state, const Music& music) {
    std::string path = music.path();
    if (path.empty()) {
        state.SkipWithError("corpus absent");
        return;
    }
    std::unique_ptr<DirectDecoder> decoder = OpenDirect(music, path);
    std::vector<int16_t> buffer(kStepFrames * 2);
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        next += kDevicePeriod;
        std::this_thread::sleep_until(next);
        decoder->Step(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
}

void EngineRealTime(benchmark::State& state, const Music& music) {
    EngineSession session;
    std::string path = music.path();
    DWORD channel = path.empty() ? 0 : OpenEngine(music, path);
    if (channel == 0) {
        state.SkipWithError("corpus absent or file unplayable");
        return;
    }
    BASS_ChannelPlay(channel, 1);
    qw::audio::FillDecodeAheadForTesting();
    qw::audio::Mixer& mixer = qw::audio::AudioEngine::Instance().MixerForTesting();
    mixer.ResetRenderStats();
    std::vector<int16_t> buffer(kStepFrames * 2);
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        next += kDevicePeriod;
        std::this_thread::sleep_until(next);
        session.platform.source->Render(buffer.data(), kStepFrames);
        benchmark::DoNotOptimize(buffer.data());
    }
    // The decoding thread alone fed the device: any request it left short shows here.
    state.counters["underruns"] = double(mixer.RenderStats().underruns);
    if (BASS_ChannelIsActive(channel) != BASS_ACTIVE_PLAYING)
        state.SkipWithError("the music ended during the run");
}

// The device's side under load: a 10 ms Render every 10 ms of real time, fed by the decoding
// thread alone, while another thread plays, pauses and queries channels, flat out (argument 0)
// or once a millisecond (argument 1000, still ten times what the magazine's 100 ms timer asks).
// Render takes no lock, so nothing the API thread does can make it wait: reports the longest and
// mean Render, the allocations made inside Render, and underruns.
void BM_RenderWhileApiBusy(benchmark::State& state) {
    const auto apiPause = std::chrono::microseconds(state.range(0));
    EngineSession session;
    std::string modPath = kMusic[0].path();
    DWORD music = modPath.empty() ? 0 : OpenEngine(kMusic[0], modPath);
    DWORD stream = OpenEngine(kMusic[3], Mp3Fixture());
    if (music == 0 || stream == 0) {
        state.SkipWithError("corpus absent");
        return;
    }
    BASS_ChannelPlay(music, 1);
    BASS_ChannelPlay(stream, 1);
    qw::audio::Mixer& mixer = qw::audio::AudioEngine::Instance().MixerForTesting();
    std::atomic<bool> stop{false};
    std::atomic<long> apiCalls{0};
    std::thread api([&] {
        while (!stop) {
            BASS_ChannelIsActive(music);
            BASS_ChannelPause(stream);
            BASS_ChannelPlay(stream, 0);
            if (BASS_ChannelIsActive(stream) != BASS_ACTIVE_PLAYING)
                BASS_ChannelPlay(stream, 1);
            BASS_ChannelBytes2Seconds(music, BASS_MusicGetLength(music, 1));
            apiCalls += 6;
            if (apiPause.count() > 0)
                std::this_thread::sleep_for(apiPause);
        }
    });
    constexpr size_t kDeviceFrames = 441;
    std::vector<int16_t> buffer(kDeviceFrames * 2);
    mixer.ResetRenderStats();
    g_allocations = 0;
    int64_t maxRenderNs = 0, totalRenderNs = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        auto begin = std::chrono::steady_clock::now();
        t_counting = true;
        session.platform.source->Render(buffer.data(), kDeviceFrames);
        t_counting = false;
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - begin)
                      .count();
        maxRenderNs = std::max<int64_t>(maxRenderNs, ns);
        totalRenderNs += ns;
        if (BASS_ChannelIsActive(music) != BASS_ACTIVE_PLAYING)
            BASS_ChannelPlay(music, 1);
    }
    stop = true;
    api.join();
    qw::audio::Mixer::Stats stats = mixer.RenderStats();
    state.counters["renders"] = double(stats.renders);
    state.counters["render_max_us"] = double(maxRenderNs) / 1000.0;
    state.counters["render_mean_us"] =
        stats.renders ? double(totalRenderNs) / double(stats.renders) / 1000.0 : 0.0;
    state.counters["allocs_in_render"] = double(g_allocations.load());
    state.counters["underruns"] = double(stats.underruns);
    state.counters["api_calls"] = double(apiCalls.load());
}
BENCHMARK(BM_RenderWhileApiBusy)->Arg(0)->Arg(1000)->Iterations(500)->UseRealTime();

// QW_BENCH_STEPS=N runs every flat-out pair for exactly N steps, so that instruction counts
// (valgrind --tool=callgrind) of two runs with different N give the cost of one step.
void RegisterPairs() {
    const char* steps = std::getenv("QW_BENCH_STEPS");
    for (const Music& music : kMusic) {
        std::string name = std::string("BM_") + music.name;
        for (bool engine : {false, true}) {
            auto* b = benchmark::RegisterBenchmark(
                (name + (engine ? "_Engine" : "_Direct")).c_str(),
                [&music, engine](benchmark::State& state) {
                    engine ? EngineFlatOut(state, music) : DirectFlatOut(state, music);
                });
            b->MeasureProcessCPUTime();
            if (steps != nullptr)
                b->Iterations(std::atoll(steps));
            else
                b->MinTime(2.0);
        }
    }
    // 130 device periods: three seconds of listening each.
    for (const Music& music : kMusic) {
        std::string name = std::string("BM_") + music.name + "_RealTime";
        for (bool engine : {false, true}) {
            benchmark::RegisterBenchmark((name + (engine ? "_Engine" : "_Direct")).c_str(),
                                         [&music, engine](benchmark::State& state) {
                                             engine ? EngineRealTime(state, music)
                                                    : DirectRealTime(state, music);
                                         })
                ->MeasureProcessCPUTime()
                ->Iterations(130);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterPairs();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
