// SPDX-License-Identifier: GPL-2.0-or-later
// Music is read from its file as it is needed: an MP3's length comes from its frame headers
// (checked against libmpg123's scan of every frame), a long or huge MP3 opens after reading only
// its ends, a large module's samples are read off the caller's thread, and a file that is no
// module is refused from its first bytes, whatever its size.
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/AudioEngine.h"
#include "audio/Bass.h"
#include "audio/ByteSource.h"
#include "audio/MpegSurvey.h"
#include "audio/TestHooks.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>
#include <mpg123.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace qw::audio::testing {
namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;
// What opening any file may read on the caller's thread: the start, the headers walked for the
// length, a few blocks further on and the tag at the end (well under 2 MB), whatever the size.
constexpr uint64_t kOpeningReadBound = 2 * kMegabyte + 512 * 1024;

std::vector<uint8_t> Fixture(const std::string& name) {
    std::vector<uint8_t> bytes = ReadWholeFile(FixturePath(name));
    if (bytes.empty())
        ADD_FAILURE() << "missing fixture " << name;
    return bytes;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& bytes, size_t times) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size() * times);
    for (size_t i = 0; i < times; ++i)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> Id3v1(const std::string& title) {
    std::vector<uint8_t> tag(128, 0);
    std::memcpy(tag.data(), "TAG", 3);
    std::copy_n(title.begin(), std::min<size_t>(title.size(), 30), tag.begin() + 3);
    return tag;
}

// An ID3v2 tag of `size` bytes after its header, full of bytes that look like frame headers.
std::vector<uint8_t> Id3v2(uint32_t size) {
    std::vector<uint8_t> tag = {'I',
                                'D',
                                '3',
                                3,
                                0,
                                0,
                                uint8_t(size >> 21 & 0x7F),
                                uint8_t(size >> 14 & 0x7F),
                                uint8_t(size >> 7 & 0x7F),
                                uint8_t(size & 0x7F)};
    for (uint32_t i = 0; i < size; ++i)
        tag.push_back(std::array<uint8_t, 4>{0xFF, 0xFB, 0x90, 0x64}[i % 4]);
    return tag;
}

// An APEv2 tag with one item, header and footer.
std::vector<uint8_t> Ape() {
    std::vector<uint8_t> item = {5,   0,   0,   0, 0,   0,   0,   0,   'T', 'i',
                                 't', 'l', 'e', 0, 'A', 'p', 'e', 'x', '!'};
    auto block = [&](bool header) {
        std::vector<uint8_t> b = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 7, 0, 0};
        uint32_t size = uint32_t(item.size() + 32);
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(size >> (8 * i)));
        b.insert(b.end(), {1, 0, 0, 0, 0, 0, 0, uint8_t(0x80 | (header ? 0x20 : 0))});
        b.resize(32, 0);
        return b;
    };
    return block(true) + item + block(false);
}

// libmpg123's own answer: every frame scanned. The length in bytes of 16-bit samples at the
// stream's own rate and channel count, as BASS_StreamGetLength gives it.
QWORD ScannedLengthBytes(const std::string& path) {
    mpg123_init();
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    long rate = 0;
    int channels = 0, encoding = 0;
    QWORD bytes = 0;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK &&
        mpg123_scan(handle) == MPG123_OK && mpg123_length(handle) > 0)
        bytes = QWORD(mpg123_length(handle)) * QWORD(channels) * 2;
    mpg123_close(handle);
    mpg123_delete(handle);
    return bytes;
}

TEST(Mp3Length, AgreesWithAScanOfEveryFrame) {
    ScopedPlatform platform;
    ScratchDir dir;
    const std::vector<uint8_t> cbr = Fixture("tone_8k_8kbps_untagged.mp3"); // 72-byte frames
    const std::vector<uint8_t> vbr = Fixture("noise_44k_vbr_untagged.mp3");
    const std::vector<uint8_t> tagged = Fixture("tone_44k_320k.mp3"); // LAME Info frame
    enum class Path { Counted, Walked, Measured };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Path path;
        double tolerance; // of the scanned length
    };
    const Case cases[] = {
        {"tagged", tagged, Path::Counted, 0},
        {"tagged, with ID3v1", Fixture("tone_44k_stereo_tag.mp3"), Path::Counted, 0},
        {"constant bitrate", cbr, Path::Walked, 0},
        {"varying bitrate", vbr, Path::Walked, 0},
        {"tags around it", Id3v2(5000) + vbr + Ape() + Id3v1("Tagged"), Path::Walked, 0},
        {"junk between frames", cbr + std::vector<uint8_t>(700, 0x55) + cbr, Path::Walked, 0},
        // Past the walked first megabyte: exact at one bitrate, an estimate otherwise.
        {"long, constant bitrate", Repeat(cbr, 2000) + Id3v1("Long"), Path::Measured, 0},
        {"long, varying bitrate", Repeat(vbr, 150), Path::Measured, 0.01},
        // Cut short: the frames that are there, not the count its Info frame promises (the
        // scan also drops the encoder's delay, which the walk cannot know of).
        {"tagged, cut short",
         {tagged.begin(), tagged.begin() + long(tagged.size() * 6 / 10)},
         Path::Walked,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Path("track.mp3");
        WriteFile(path, c.bytes);
        std::optional<MpegSurvey> survey = SurveyMpegAudio(*ByteSource::OpenFile(path, 0, 0));
        ASSERT_TRUE(survey.has_value());
        EXPECT_EQ(survey->counted, c.path == Path::Counted);
        EXPECT_EQ(survey->estimated, c.path == Path::Measured);

        QWORD scanned = ScannedLengthBytes(path);
        ASSERT_GT(scanned, 0u);
        HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
        ASSERT_NE(stream, 0u);
        if (c.tolerance == 0)
            EXPECT_EQ(BASS_StreamGetLength(stream), scanned);
        else
            EXPECT_NEAR(double(BASS_StreamGetLength(stream)), double(scanned),
                        c.tolerance * double(scanned));
    }
}

TEST(Mp3Length, NoRunOfFramesGivesNoSurvey) {
    std::mt19937 random(11);
    std::vector<uint8_t> noise(200000);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    const std::vector<uint8_t> inputs[] = {noise, Id3v2(3000), std::vector<uint8_t>(4, 0xFF)};
    for (const auto& bytes : inputs) {
        auto source = ByteSource::CopyMemory(bytes.data(), 0, bytes.size());
        EXPECT_FALSE(SurveyMpegAudio(*source).has_value()) << bytes.size();
    }
}

// A two-hour mix at 8 kbit/s: every frame is 72 bytes, so the length is known exactly.
TEST(StreamFromFile, TwoHourMixOpensAfterReadingOnlyItsEnds) {
    ScopedPlatform platform;
    ScratchDir dir;
    const std::vector<uint8_t> second = Fixture("tone_8k_8kbps_untagged.mp3"); // 1.152 s
    std::string path = dir.Path("mix.mp3");
    WriteFile(path, Repeat(second, 6250) + Id3v1("Two Hour Mix"));
    ASSERT_GT(std::filesystem::file_size(path), 7000000u);

    std::optional<uint64_t> before = ThreadBytesRead();
    HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    std::optional<uint64_t> after = ThreadBytesRead();
    ASSERT_NE(stream, 0u);
    if (before && after) {
        EXPECT_LT(*after - *before, kOpeningReadBound);
    }
    EXPECT_FLOAT_EQ(BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream)), 7200.0f);
    const char* tag = BASS_StreamGetTags(stream, BASS_TAG_ID3);
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(tag + 3, "Two Hour Mix");

    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    ASSERT_TRUE(BASS_ChannelPlay(stream, 1));
    std::vector<int16_t> heard = platform->Pull(44100);
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t s) { return s != 0; }));
}

// Without a sound device the engine keeps time by skipping ahead in the file: an hour into a
// long mix costs a seek, not a read of the hour before it.
TEST(StreamFromFile, SilentOutputSkipsAheadWithoutReadingWhatItSkips) {
    ScopedPlatform platform(TestPlatform::Device::None);
    ScratchDir dir;
    std::string path = dir.Path("mix.mp3");
    WriteFile(path, Repeat(Fixture("tone_8k_8kbps_untagged.mp3"), 6250)); // 7200 s
    HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, 1));
    platform->AdvanceMs(3600 * 1000);
    std::optional<uint64_t> before = ThreadBytesRead();
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    std::optional<uint64_t> after = ThreadBytesRead();
    if (before && after) {
        EXPECT_LT(*after - *before, 512 * 1024u);
    }
    platform->AdvanceMs(3600 * 1000 + 100);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

// Larger than anything the program used to read whole: a sparse file, so the test costs no disk.
TEST(StreamFromFile, HasNoSizeLimit) {
    ScopedPlatform platform;
    ScratchDir dir;
    std::string path = dir.Path("huge.mp3");
    const std::vector<uint8_t> second = Fixture("tone_8k_8kbps_untagged.mp3");
    WriteFile(path, Repeat(second, 1000));
    std::filesystem::resize_file(path, 600 * kMegabyte);
    {
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        std::vector<uint8_t> end = Repeat(second, 10) + Id3v1("Huge");
        tail.write(reinterpret_cast<const char*>(end.data()), std::streamsize(end.size()));
    }

    std::optional<uint64_t> before = ThreadBytesRead();
    HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    std::optional<uint64_t> after = ThreadBytesRead();
    ASSERT_NE(stream, 0u);
    if (before && after) {
        EXPECT_LT(*after - *before, kOpeningReadBound);
    }
    const char* tag = BASS_StreamGetTags(stream, BASS_TAG_ID3);
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(tag + 3, "Huge");
    // Measured from the frames seen, as if the whole file were audio: about 1000 bytes a second.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream)),
                600.0 * kMegabyte / 1000, 600.0 * kMegabyte / 1000 * 0.01);
}

constexpr DWORD kMagazineFlags = BASS_MUSIC_RAMP | BASS_MUSIC_CALCLEN | BASS_MUSIC_NONINTER;

// What libopenmpt renders for `bytes` with the magazine's flags.
std::vector<int16_t> ReferenceRendering(const std::vector<uint8_t>& bytes, size_t frames) {
    std::ostringstream log;
    openmpt::module reference(bytes.data(), bytes.size(), log, {{"dither", "0"}});
    reference.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, -1);
    reference.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    std::vector<int16_t> out(frames * 2);
    reference.read_interleaved_stereo(44100, frames, out.data());
    return out;
}

TEST(ModuleFromFile, LargeModuleReadsItsSamplesOffTheCallersThread) {
    ScopedPlatform platform;
    ScratchDir dir;
    ModuleSpec spec{.title = "Big sampled", .rows = 16, .sampleBytes = 8 * 1024 * 1024};
    std::vector<uint8_t> xm = MakeXm(spec);
    std::string path = dir.Path("big.xm");
    WriteFile(path, xm);

    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    std::optional<uint64_t> before = ThreadBytesRead();
    HMUSIC music = BASS_MusicLoad(0, path.c_str(), 0, 0, kMagazineFlags, 0);
    std::optional<uint64_t> after = ThreadBytesRead();
    ASSERT_NE(music, 0u);
    if (before && after) {
        EXPECT_LT(*after - *before, kMegabyte) << "the samples were read by the caller";
    }
    // Title and length are there at once, from the headers and patterns.
    EXPECT_STREQ(BASS_MusicGetName(music), "Big sampled");
    EXPECT_EQ(BASS_MusicGetLength(music, 1),
              DWORD(std::llround(DurationSeconds(spec) * 44100)) * 4);

    // What plays once the samples are in is the module itself, from its first sample on.
    ASSERT_TRUE(BASS_ChannelPlay(music, 1));
    EXPECT_EQ(platform->Pull(16384), ReferenceRendering(xm, 16384));
}

// Samples that come slowly (the loading held back here, as a slow disk would): the device hears
// silence meanwhile, counted as the time before the module's sound, then the module from its
// first sample; once the sound has begun the count stays.
TEST(ModuleFromFile, SilenceBeforeALargeModulesSamplesAreInIsCounted) {
    ScopedPlatform platform;
    ScratchDir dir;
    const std::vector<uint8_t> xm =
        MakeXm({.title = "Slow", .rows = 16, .sampleBytes = 2 * kMegabyte});
    const std::string path = dir.Path("slow.xm");
    WriteFile(path, xm);
    auto go = std::make_shared<std::atomic<bool>>(false);
    SetModuleLoadHookForTesting([go](const std::atomic<bool>& cancelled) {
        while (!go->load() && !cancelled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    struct Unhook {
        ~Unhook() { SetModuleLoadHookForTesting({}); }
    } unhook;

    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    HMUSIC music = BASS_MusicLoad(0, path.c_str(), 0, 0, kMagazineFlags, 0);
    ASSERT_NE(music, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(music, 1));
    AudioSource* device = platform->Source();
    ASSERT_NE(device, nullptr);
    std::vector<int16_t> buffer(1000 * 2);
    for (int i = 0; i < 5; ++i) {
        device->Render(buffer.data(), 1000);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int16_t v) { return v == 0; }));
    }
    EXPECT_EQ(AudioEngine::Instance().FramesBeforeSound(music), 5000u);
    go->store(true);
    EXPECT_EQ(platform->Pull(16384), ReferenceRendering(xm, 16384));
    EXPECT_EQ(AudioEngine::Instance().FramesBeforeSound(music), 5000u);
}

// A load cut short by BASS_Free (its thread finds the end of the data) frees everything, and the
// engine goes on.
TEST(ModuleFromFile, FreeingWhileSamplesLoadIsSafe) {
    ScopedPlatform platform;
    ScratchDir dir;
    std::string path = dir.Path("big.xm");
    WriteFile(path, MakeXm({.title = "Big", .sampleBytes = 32 * 1024 * 1024}));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        HMUSIC music = BASS_MusicLoad(0, path.c_str(), 0, 0, kMagazineFlags, 0);
        ASSERT_NE(music, 0u);
        BASS_ChannelPlay(music, 1);
        BASS_Free();
        EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_STOPPED);
    }
    std::vector<uint8_t> small = MakeMod({.title = "after"});
    HMUSIC after = BASS_MusicLoad(1, small.data(), 0, DWORD(small.size()), kMagazineFlags, 0);
    EXPECT_STREQ(BASS_MusicGetName(after), "after");
}

TEST(ModuleFromFile, NonModulesAreRefusedFromTheirFirstBytesWhateverTheirSize) {
    ScopedPlatform platform;
    ScratchDir dir;
    std::mt19937 random(5);
    std::vector<uint8_t> noise(64 * 1024);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    std::vector<uint8_t> mod = MakeMod({.title = "too large"});
    struct Case {
        const char* name;
        std::vector<uint8_t> start;
        uint64_t size;
    };
    const Case cases[] = {
        {"video.mod", noise, 1024 * kMegabyte},
        {"zeros.mod", {}, 100 * kMegabyte},
        // A real module's header, but more than a module may hold in memory.
        {"huge.mod", mod, 300 * kMegabyte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Path(c.name);
        WriteFile(path, c.start);
        std::filesystem::resize_file(path, c.size); // sparse: no disk for the rest
        std::optional<uint64_t> before = ThreadBytesRead();
        EXPECT_EQ(BASS_MusicLoad(0, path.c_str(), 0, 0, kMagazineFlags, 0), 0u);
        std::optional<uint64_t> after = ThreadBytesRead();
        if (before && after) {
            EXPECT_LT(*after - *before, 64 * 1024u);
        }
    }
}

} // namespace
} // namespace qw::audio::testing
