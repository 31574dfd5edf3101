// SPDX-License-Identifier: GPL-2.0-or-later
// How long a track change holds the window's thread: PlayTrack on the real main window (stop the
// current channel, open the file, start it, read its length and title, write the title line),
// into a file of each kind and size, and back out of it into a small module. The budget is one
// frame, 16 ms, whatever the file.
//
//   build/bench/bench_track_change [--benchmark_filter=...]
//
// Files are made in a temporary folder (about 1.8 GB, removed at exit): a small module, a
// module just under the size that loads at once, a 64 MB module, 100 MB and 1 GB files that are
// no music (named .mod and .mp3), and two-hour 320 kbit/s MP3s with and without a frame count
// in their first frame. "warm" finds the file in the page cache; "cold" evicts it first
// (posix_fadvise), as a file not read since boot. Counters: worst_ms, p90_ms (nine in ten are
// below it) and median_ms of the change into the file, worst_out_ms of the change back out of
// it, cpu_ms and worst_cpu_ms the window thread's CPU for the change into it. Times are wall
// clock on the calling thread, which is the window's thread here. On a shared machine run it as
//   chrt -f 20 build/bench/bench_track_change
// (every thread inherits the priority), which gives what an idle machine would.
//
// Also BM_Mp3Length_*: the length of the two-hour MP3 without a frame count, from MpegSurvey
// (what PlayTrack pays) and from libmpg123's own scan of every frame (what it would cost).
#include "app/Form1.h"
#include "audio/Bass.h"
#include "audio/ByteSource.h"
#include "audio/MpegSurvey.h"
#include "backend/headless/HeadlessPlatform.h"
#include "state/MagazineState.h"
#include "toolkit/Application.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qw;

namespace {

namespace fs = std::filesystem;
constexpr uint64_t kMegabyte = 1024 * 1024;

void Append16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

// A 2-channel XM: one 64-row pattern playing one note of an 8-bit sample of `sampleBytes`.
std::vector<uint8_t> MakeXm(const std::string& title, uint32_t sampleBytes) {
    std::vector<uint8_t> xm;
    AppendText(xm, "Extended Module: ", 17);
    AppendText(xm, title, 20);
    xm.push_back(0x1A);
    AppendText(xm, "FastTracker v2.00", 20);
    Append16(xm, 0x0104);
    Append32(xm, 276);
    for (unsigned v : {1u, 0u, 2u, 1u, 1u, 1u, 6u, 125u})
        Append16(xm, v);
    AppendText(xm, "", 256);
    std::vector<uint8_t> rows = {49, 1, 0, 0, 0, 0x80};
    for (int row = 1; row < 64; ++row)
        rows.insert(rows.end(), {0x80, 0x80});
    Append32(xm, 9);
    xm.push_back(0);
    Append16(xm, 64);
    Append16(xm, unsigned(rows.size()));
    xm.insert(xm.end(), rows.begin(), rows.end());
    size_t instrument = xm.size();
    Append32(xm, 263);
    AppendText(xm, "sample", 22);
    xm.push_back(0);
    Append16(xm, 1);
    Append32(xm, 40);
    xm.resize(instrument + 263, 0);
    Append32(xm, sampleBytes);
    Append32(xm, 0);
    Append32(xm, sampleBytes);
    for (int v : {64, 0, 1, 128, 0, 0})
        xm.push_back(uint8_t(v));
    AppendText(xm, "sample", 22);
    std::mt19937 random(1);
    for (uint32_t i = 0; i < sampleBytes; ++i)
        xm.push_back(uint8_t(random() % 7)); // deltas: a wandering waveform
    return xm;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `bytes` of junk that is no music: a random megabyte over and over (random from the first
// byte, as a compressed video or archive is).
void WriteJunk(const std::string& path, uint64_t bytes) {
    std::vector<uint8_t> block(kMegabyte);
    std::mt19937 random(7);
    for (uint8_t& b : block)
        b = uint8_t(random());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint64_t done = 0; done < bytes; done += block.size())
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
}

// Two hours of the 320 kbit/s fixture's frames, with or without its Info frame (its frame count
// and byte count made right for the long file) and an ID3v1 tag.
void WriteLongMp3(const std::string& path, bool withFrameCount) {
    std::vector<uint8_t> tone =
        ReadAll(std::string(QW_SOURCE_DIR) + "/tests/audio/fixtures/tone_44k_320k.mp3");
    auto info = audio::ParseMpegFrameHeader(tone.data());
    if (!info) {
        std::fprintf(stderr, "the 320 kbit/s fixture is missing\n");
        std::exit(1);
    }
    std::vector<uint8_t> infoFrame(tone.begin(), tone.begin() + info->frameBytes);
    std::vector<uint8_t> frames(tone.begin() + info->frameBytes, tone.end());
    uint32_t framesPerCopy = 0;
    for (size_t at = 0; at + 4 <= frames.size();) {
        auto header = audio::ParseMpegFrameHeader(&frames[at]);
        if (!header)
            break;
        ++framesPerCopy;
        at += header->frameBytes;
    }
    const double copySeconds = framesPerCopy * 1152.0 / 44100.0;
    const uint32_t copies = uint32_t(7200.0 / copySeconds) + 1;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (withFrameCount) {
        // "Info" sits after the 32 bytes of side information; its frame and byte counts follow
        // the flags.
        const size_t xing = 4 + 32;
        uint32_t totalFrames = framesPerCopy * copies;
        uint32_t totalBytes = uint32_t(infoFrame.size() + frames.size() * copies);
        for (int i = 0; i < 4; ++i) {
            infoFrame[xing + 8 + size_t(i)] = uint8_t(totalFrames >> (24 - 8 * i));
            infoFrame[xing + 12 + size_t(i)] = uint8_t(totalBytes >> (24 - 8 * i));
        }
        out.write(reinterpret_cast<const char*>(infoFrame.data()),
                  std::streamsize(infoFrame.size()));
    }
    for (uint32_t i = 0; i < copies; ++i)
        out.write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size()));
    std::vector<uint8_t> tag(128, 0);
    std::memcpy(tag.data(), "TAGTwo Hour Mix", 15);
    out.write(reinterpret_cast<const char*>(tag.data()), 128);
}

struct Track {
    const char* name;
    std::string file;
};

// The magazine: category "bench" holding one file of each kind.
class Files {
public:
    Files() {
        std::string pattern = (fs::temp_directory_path() / "qw-bench-tracks-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_root = pattern + "/";
        fs::create_directories(Folder());
        WriteAll(Folder() + "small.xm", MakeXm("Small", 60 * 1024));
        WriteAll(Folder() + "at-once.xm", MakeXm("At once", 1000 * 1000));
        WriteAll(Folder() + "large.xm", MakeXm("Large", 64 * kMegabyte));
        WriteJunk(Folder() + "junk-100MB.mod", 100 * kMegabyte);
        WriteJunk(Folder() + "junk-1GB.mod", 1024 * kMegabyte);
        WriteJunk(Folder() + "junk-1GB.mp3", 1024 * kMegabyte);
        WriteLongMp3(Folder() + "mix-2h.mp3", false);
        WriteLongMp3(Folder() + "mix-2h-counted.mp3", true);
    }
    ~Files() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string Folder() const { return m_root + "MAG/MUSIC/bench/"; }

private:
    std::string m_root;
};

const Files& TheFiles() {
    static Files files;
    return files;
}

// The main window with a two-entry playlist (the small module and the file measured), its
// audio library started on the headless sound device, without an event loop.
class Player {
public:
    explicit Player(const std::string& file) {
        SetCurrentPlatform(&m_hp);
        Magazine = MagazineState{};
        m_app = std::make_unique<TApplication>(m_hp);
        m_form = std::make_unique<TForm1>();
        Magazine.Form1 = m_form.get();
        Magazine.AppendMusicItem({"bench", TheFiles().Folder() + "small.xm"});
        Magazine.AppendMusicItem({"bench", TheFiles().Folder() + file});
        BASS_Init(1, 44100, 0, nullptr, nullptr);
    }
    ~Player() {
        BASS_Free();
        m_form.reset();
        m_app.reset();
        Magazine = MagazineState{};
        SetCurrentPlatform(nullptr);
    }
    TForm1& Form() { return *m_form; }

private:
    HeadlessPlatform m_hp{{1024, 768, 60}};
    std::unique_ptr<TApplication> m_app;
    std::unique_ptr<TForm1> m_form;
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void Evict(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_TrackChange(benchmark::State& state, const char* file, bool cold) {
    const std::string path = TheFiles().Folder() + file;
    Player player(file);
    TForm1& form = player.Form();
    std::vector<double> into, out, cpu;
    for (auto _ : state) {
        // Out of the file measured (or, the first time, start-up's first track) into the
        // small module: that change is timed too.
        auto a = std::chrono::steady_clock::now();
        Magazine.CurrentTrack = 0;
        form.PlayTrack(0);
        auto b = std::chrono::steady_clock::now();
        if (!into.empty())
            out.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        if (cold)
            Evict(path);
        double cpu0 = ThreadCpuMs();
        auto c = std::chrono::steady_clock::now();
        Magazine.CurrentTrack = 1;
        form.PlayTrack(1);
        auto d = std::chrono::steady_clock::now();
        cpu.push_back(ThreadCpuMs() - cpu0);
        double ms = std::chrono::duration<double, std::milli>(d - c).count();
        into.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["worst_ms"] = *std::max_element(into.begin(), into.end());
    state.counters["median_ms"] = Median(into);
    std::vector<double> sorted = into;
    std::sort(sorted.begin(), sorted.end());
    state.counters["p90_ms"] = sorted[sorted.size() * 9 / 10];
    state.counters["worst_out_ms"] = out.empty() ? 0 : *std::max_element(out.begin(), out.end());
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["worst_cpu_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.SetLabel(form.Label3->Caption());
}

#define TRACK_CHANGE(name, file)                                                                   \
    BENCHMARK_CAPTURE(BM_TrackChange, name##_warm, file, false)                                    \
        ->UseManualTime()                                                                          \
        ->Iterations(30)                                                                           \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_TrackChange, name##_cold, file, true)                                     \
        ->UseManualTime()                                                                          \
        ->Iterations(10)                                                                           \
        ->Unit(benchmark::kMillisecond)

TRACK_CHANGE(SmallModule, "small.xm");
TRACK_CHANGE(ModuleLoadedAtOnce, "at-once.xm");
TRACK_CHANGE(LargeModule64MB, "large.xm");
TRACK_CHANGE(Junk100MB, "junk-100MB.mod");
TRACK_CHANGE(Junk1GB, "junk-1GB.mod");
TRACK_CHANGE(Junk1GBAsMp3, "junk-1GB.mp3");
TRACK_CHANGE(Mp3TwoHours, "mix-2h.mp3");
TRACK_CHANGE(Mp3TwoHoursCounted, "mix-2h-counted.mp3");

void BM_Mp3Length_Survey(benchmark::State& state) {
    auto source = audio::ByteSource::OpenFile(TheFiles().Folder() + "mix-2h.mp3", 0, 0);
    for (auto _ : state) {
        auto survey = audio::SurveyMpegAudio(*source);
        benchmark::DoNotOptimize(survey);
        state.counters["seconds"] = survey ? double(survey->samples) / 44100 : 0;
    }
}
BENCHMARK(BM_Mp3Length_Survey)->Unit(benchmark::kMillisecond);

void BM_Mp3Length_Mpg123Scan(benchmark::State& state) {
    mpg123_init();
    const std::string path = TheFiles().Folder() + "mix-2h.mp3";
    for (auto _ : state) {
        mpg123_handle* handle = mpg123_new(nullptr, nullptr);
        mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        mpg123_open(handle, path.c_str());
        mpg123_scan(handle);
        state.counters["seconds"] = double(mpg123_length(handle)) / 44100;
        mpg123_close(handle);
        mpg123_delete(handle);
    }
}
BENCHMARK(BM_Mp3Length_Mpg123Scan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
