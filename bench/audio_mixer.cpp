// What playing music through the engine costs next to decoding it with libopenmpt or libmpg123
// alone, and what the device's thread goes through in Render (lock waits, allocations,
// underruns) while the program's thread keeps calling the API.
//
//   build-audio/bench/bench_audio_mixer
//
// Each pair (Direct / Engine) decodes the same file with the same settings, 1024 frames a step,
// starting again at the end; time is the whole process's CPU, so the decoding thread counts.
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

std::string CorpusFile(const char* name) {
    fs::path path = fs::path(QW_CORPUS_DIR) / "music" / "modules" / name;
    return fs::exists(path) ? path.string() : std::string();
}

// A 30-second 320 kbit/s MP3 of a chord with a little noise, encoded once by lame: a stream
// long enough that restarts at its end (which throw away what was decoded ahead) stay rare, as
// in real listening. Without lame the short test fixture stands in.
std::string Mp3Fixture() {
    static const std::string path = [] {
        std::string fixture =
            std::string(QW_SOURCE_DIR) + "/tests/audio/fixtures/tone_44k_320k.mp3";
        fs::path folder =
            fs::temp_directory_path() / ("qw-bench-audio-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::string wav = (folder / "chord.wav").string(), mp3 = (folder / "chord.mp3").string();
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
    std::unique_ptr<qw::audio::AudioOutput> OpenAudioOutput() override {
        return std::make_unique<Output>(this);
    }
    qw::audio::AudioSource* source = nullptr;

private:
    struct Output final : qw::audio::AudioOutput {
        explicit Output(BenchPlatform* p) : platform(p) {}
        bool Start(qw::audio::AudioSource& s) override {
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

void ReportAudio(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kStepFrames));
    // Seconds of audio per second of CPU: how many times faster than real time.
    state.counters["x_realtime"] = benchmark::Counter(
        double(state.iterations()) * kStepFrames / 44100.0, benchmark::Counter::kIsRate);
}

void DirectModule(benchmark::State& state, const char* name) {
    std::string path = CorpusFile(name);
    if (path.empty()) {
        state.SkipWithError("corpus absent");
        return;
    }
    std::vector<uint8_t> bytes = Bytes(path);
    std::ostringstream log;
    openmpt::module module(bytes.data(), bytes.size(), log,
                           {{"play.at_end", "stop"}, {"dither", "0"}});
    module.set_repeat_count(0);
    module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, -1);
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    std::vector<int16_t> buffer(kStepFrames * 2);
    for (auto _ : state) {
        if (module.read_interleaved_stereo(44100, kStepFrames, buffer.data()) < kStepFrames)
            module.set_position_seconds(0);
        benchmark::DoNotOptimize(buffer.data());
    }
    ReportAudio(state);
}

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

void DirectMp3(benchmark::State& state) {
    std::vector<uint8_t> bytes = Bytes(Mp3Fixture());
    MemoryFile file{bytes.data(), int64_t(bytes.size()), 0};
    mpg123_init();
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_STEREO, 0.0);
    mpg123_format_none(handle);
    mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_replace_reader_handle(handle, ReadMemory, SeekMemory, nullptr);
    auto restart = [&] {
        mpg123_close(handle);
        file.position = 0;
        mpg123_open_handle(handle, &file);
    };
    restart();
    std::vector<int16_t> buffer(kStepFrames * 2);
    for (auto _ : state) {
        size_t done = 0, wanted = buffer.size() * sizeof(int16_t);
        while (done < wanted) {
            size_t got = 0;
            int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(buffer.data()) + done,
                                     wanted - done, &got);
            done += got;
            if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT))
                restart();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    ReportAudio(state);
}

// The engine: decode ahead (on this thread, through the test hook, and on the decoding thread)
// and Render, restarting the channel at its end.
void EngineChannel(benchmark::State& state, DWORD (*open)()) {
    EngineSession session;
    DWORD channel = open();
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

DWORD OpenModule(const char* name) {
    std::string path = CorpusFile(name);
    return path.empty() ? 0 : BASS_MusicLoad(0, path.c_str(), 0, 0, 0x18200, 0);
}
DWORD OpenMod4() {
    return OpenModule("tecnoballz.mod");
}
DWORD OpenS3m32() {
    return OpenModule("gd-giirm.s3m");
}
DWORD OpenMp3() {
    return BASS_StreamCreateFile(0, Mp3Fixture().c_str(), 0, 0, 0);
}

void BM_Mod4ch_Direct(benchmark::State& s) {
    DirectModule(s, "tecnoballz.mod");
}
void BM_Mod4ch_Engine(benchmark::State& s) {
    EngineChannel(s, OpenMod4);
}
void BM_S3m32ch_Direct(benchmark::State& s) {
    DirectModule(s, "gd-giirm.s3m");
}
void BM_S3m32ch_Engine(benchmark::State& s) {
    EngineChannel(s, OpenS3m32);
}
void BM_Mp3_320k_Direct(benchmark::State& s) {
    DirectMp3(s);
}
void BM_Mp3_320k_Engine(benchmark::State& s) {
    EngineChannel(s, OpenMp3);
}

BENCHMARK(BM_Mod4ch_Direct)->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK(BM_Mod4ch_Engine)->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK(BM_S3m32ch_Direct)->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK(BM_S3m32ch_Engine)->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK(BM_Mp3_320k_Direct)->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK(BM_Mp3_320k_Engine)->MeasureProcessCPUTime()->MinTime(2.0);

// The device's side under load: a 10 ms Render every 10 ms of real time, fed by the decoding
// thread alone, while another thread plays, pauses and queries channels, flat out (argument 0)
// or once a millisecond (argument 1000, still ten times what the magazine's 100 ms timer asks).
// Reports the longest and mean wait for the mixer's lock against the longest Render, the
// allocations made inside Render, and underruns.
void BM_RenderWhileApiBusy(benchmark::State& state) {
    const auto apiPause = std::chrono::microseconds(state.range(0));
    EngineSession session;
    DWORD music = OpenMod4();
    DWORD stream = OpenMp3();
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
        std::string mp3 = Mp3Fixture();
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
    int64_t maxRenderNs = 0;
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
        if (BASS_ChannelIsActive(music) != BASS_ACTIVE_PLAYING)
            BASS_ChannelPlay(music, 1);
    }
    stop = true;
    api.join();
    qw::audio::Mixer::Stats stats = mixer.RenderStats();
    state.counters["renders"] = double(stats.renders);
    state.counters["lock_wait_max_us"] = double(stats.lockWaitMaxNs) / 1000.0;
    state.counters["lock_wait_mean_us"] =
        stats.renders ? double(stats.lockWaitTotalNs) / double(stats.renders) / 1000.0 : 0.0;
    state.counters["render_max_us"] = double(maxRenderNs) / 1000.0;
    state.counters["allocs_in_render"] = double(g_allocations.load());
    state.counters["underruns"] = double(stats.underruns);
    state.counters["api_calls"] = double(apiCalls.load());
}
BENCHMARK(BM_RenderWhileApiBusy)->Arg(0)->Arg(1000)->Iterations(500)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
