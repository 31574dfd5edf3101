// SPDX-License-Identifier: GPL-2.0-or-later
// What a freshly loaded channel reports: lengths in bytes and seconds, titles, ID3v1 tags, and
// the module flags' effect on rendering.
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/Bass.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <cstring>
#include <sstream>

namespace qw::audio::testing {
namespace {

// Builds small modules in memory and takes ready-made MP3 files, loads each through the BASS
// calls, and checks what the returned handle reports against values worked out independently: a
// duration formula, the file's own last bytes, or libopenmpt run directly. Each test holds a
// ScopedPlatform for as long as it uses its handles. Loading and the length, title and tag queries
// are made without BASS_Init; the rendering comparison opens the device, because it has to play
// the module and pull samples.
constexpr DWORD kMagazineFlags = BASS_MUSIC_RAMP | BASS_MUSIC_CALCLEN | BASS_MUSIC_NONINTER;

// The expected length comes from DurationSeconds, not from a decoder. The first module lasts 16 *
// 6 * 2.5 / 125 = 1.92 s, the XM 8 * 3 * 2.5 / 150 = 0.4 s.
TEST(ModuleLoad, ModAndXmReportTheirTitleAndPlayLength) {
    ScopedPlatform platform;
    ScratchDir dir;
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* title;
        double seconds;
    };
    ModuleSpec mod{.title = "QW test module", .rows = 16};
    ModuleSpec xm{.title = "XM fixture title", .rows = 8, .speed = 3, .tempoBpm = 150};
    ModuleSpec untitled{.title = "", .rows = 4};
    const Case cases[] = {
        {"a.mod", MakeMod(mod), "QW test module", DurationSeconds(mod)},
        {"b.xm", MakeXm(xm), "XM fixture title", DurationSeconds(xm)},
        {"c.mod", MakeMod(untitled), "", DurationSeconds(untitled)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(dir.Path(c.file), c.bytes);
        HMUSIC music = BASS_MusicLoad(0, dir.Path(c.file).c_str(), 0, 0, kMagazineFlags, 0);
        // A failed load must end the test here: handle 0 also answers with an empty title, which
        // would satisfy the untitled case.
        ASSERT_NE(music, 0u);
        DWORD lengthBytes = BASS_MusicGetLength(music, 1);
        // Module lengths are counted in 44100 Hz 16-bit stereo, 4 bytes a frame. Rounding to whole
        // frames comes before the multiplication, so the result is a multiple of 4: 1.92 s is
        // 84672 frames, or 338688 bytes.
        EXPECT_EQ(lengthBytes, DWORD(std::llround(c.seconds * 44100)) * 4);
        EXPECT_NEAR(BASS_ChannelBytes2Seconds(music, lengthBytes), c.seconds, 1e-4);
        EXPECT_STREQ(BASS_MusicGetName(music), c.title);
        EXPECT_EQ(BASS_MusicGetLength(music, 0), 1u); // one order
        EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_STOPPED);
        EXPECT_EQ(BASS_StreamGetLength(music), 0u); // not a stream
        EXPECT_EQ(BASS_StreamGetTags(music, 0), nullptr);
    }
}

TEST(ModuleLoad, PlayLengthNeedsLengthCalculationAndMemoryLoadsMatchFiles) {
    ScopedPlatform platform;
    ModuleSpec spec{.title = "from memory", .rows = 10};
    std::vector<uint8_t> mod = MakeMod(spec);
    // Bytes around the module show that offset and length are honoured.
    std::vector<uint8_t> padded(7, 0xEE);
    padded.insert(padded.end(), mod.begin(), mod.end());
    padded.insert(padded.end(), 9, 0xEE);

    // The module's signature sits at a fixed offset from its start, so a loader that began at byte
    // 0 instead of 7 would look for it in the wrong place.
    HMUSIC withLength =
        BASS_MusicLoad(1, padded.data(), 7, DWORD(mod.size()), BASS_MUSIC_CALCLEN, 0);
    HMUSIC withoutLength = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), BASS_MUSIC_RAMP, 0);
    ASSERT_NE(withLength, 0u);
    ASSERT_NE(withoutLength, 0u);
    EXPECT_NE(withLength, withoutLength);
    EXPECT_EQ(BASS_MusicGetLength(withLength, 1),
              DWORD(std::llround(DurationSeconds(spec) * 44100)) * 4);
    // Without BASS_MUSIC_CALCLEN the load succeeds but the play length stays 0, the same value a
    // bad handle gives, which is why both handles are checked first.
    EXPECT_EQ(BASS_MusicGetLength(withoutLength, 1), 0u);
    EXPECT_STREQ(BASS_MusicGetName(withLength), "from memory");
    EXPECT_EQ(BASS_MusicLoad(1, mod.data(), 0, 0, 0, 0), 0u) << "memory needs a length";
}

// The flags choose libopenmpt's ramping and interpolation: the engine's output must equal
// libopenmpt's own rendering with the matching parameters, sample for sample.
TEST(ModuleLoad, FlagsSelectRampingAndInterpolation) {
    ModuleSpec spec{.title = "flags", .rows = 32};
    std::vector<uint8_t> mod = MakeMod(spec);
    // ramping is passed straight to libopenmpt, where -1 is its default strength and 0 turns
    // ramping off. A filterTaps of 1 means no interpolation, while 0 marks a case that leaves
    // libopenmpt's default filter in place.
    struct Case {
        DWORD flags;
        int ramping;
        int filterTaps;
    };
    const Case cases[] = {
        {0, 0, 0},
        {BASS_MUSIC_RAMP, -1, 0},
        {BASS_MUSIC_NONINTER, 0, 1},
        {kMagazineFlags, -1, 1},
    };
    std::vector<std::vector<int16_t>> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ScopedPlatform platform;
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        HMUSIC music = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), c.flags, 0);
        ASSERT_TRUE(BASS_ChannelPlay(music, 1));
        std::vector<int16_t> got = platform->Pull(8192);

        std::ostringstream log;
        // Dither is switched off because its noise would break an exact comparison of samples.
        openmpt::module reference(mod.data(), mod.size(), log, {{"dither", "0"}});
        reference.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, c.ramping);
        if (c.filterTaps != 0)
            reference.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                                       c.filterTaps);
        // Two values a frame, left and right, so 8192 frames need 16384 entries.
        std::vector<int16_t> expected(8192 * 2);
        reference.read_interleaved_stereo(44100, 8192, expected.data());
        EXPECT_EQ(got, expected);
        outputs.push_back(got);
    }
    // Cases 0 and 2 differ in BASS_MUSIC_NONINTER alone. If they sounded alike, the matches above
    // could not show that the flag has any effect.
    EXPECT_NE(outputs[0], outputs[2]) << "interpolation must make an audible difference";
}

struct Mp3Case {
    const char* file;
    uint32_t rateHz;
    uint32_t channels;
    double seconds;
    bool tagged;
};

TEST(StreamLoad, Mp3FixturesReportLengthInTheirOwnFormatAndTheirTag) {
    ScopedPlatform platform;
    // Made with lame from synthesised tones of exactly these durations (its LAME header lets
    // libmpg123 drop the encoder's delay and padding).
    const Mp3Case cases[] = {
        {"tone_44k_stereo_tag.mp3", 44100, 2, 0.5, true},
        {"tone_44k_mono.mp3", 44100, 1, 0.25, false},
        {"tone_22k_mono.mp3", 22050, 1, 0.5, false},
        {"tone_11k_mono.mp3", 11025, 1, 1.0, false},
        {"tone_32k_stereo_title30.mp3", 32000, 2, 0.5, true},
        {"tone_44k_320k.mp3", 44100, 2, 0.3, false},
    };
    for (const Mp3Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = FixturePath(c.file);
        HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
        ASSERT_NE(stream, 0u);
        QWORD lengthBytes = BASS_StreamGetLength(stream);
        // Unlike a module, a stream is measured at its own rate and channel count, with 2 bytes a
        // sample. The 22050 Hz mono tone of 0.5 s gives 11025 frames * 1 * 2 = 22050 bytes.
        EXPECT_EQ(lengthBytes, QWORD(std::llround(c.seconds * c.rateHz)) * c.channels * 2);
        EXPECT_FLOAT_EQ(BASS_ChannelBytes2Seconds(stream, lengthBytes), float(c.seconds));
        EXPECT_EQ(BASS_MusicGetLength(stream, 1), 0u); // not a module
        EXPECT_STREQ(BASS_MusicGetName(stream), "");

        const char* tag = BASS_StreamGetTags(stream, 0);
        std::vector<uint8_t> file = ReadWholeFile(path);
        if (!c.tagged) {
            EXPECT_EQ(tag, nullptr);
            continue;
        }
        ASSERT_NE(tag, nullptr);
        // An ID3v1 tag is the last 128 bytes of the file, so the returned block must equal them
        // exactly.
        EXPECT_EQ(std::memcmp(tag, file.data() + file.size() - 128, 128), 0);
        EXPECT_EQ(tag[128], '\0') << "the block must end as text even with no NUL of its own";
        EXPECT_EQ(BASS_StreamGetTags(stream, 1), nullptr) << "only ID3v1 is offered";
    }
}

TEST(StreamLoad, ThirtyCharacterTitleFillsTheWholeField) {
    ScopedPlatform platform;
    HSTREAM stream =
        BASS_StreamCreateFile(0, FixturePath("tone_32k_stereo_title30.mp3").c_str(), 0, 0, 0);
    const char* tag = BASS_StreamGetTags(stream, 0);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(std::string(tag, 3), "TAG");
    // The title field starts after the 3-byte marker and is 30 bytes wide. A title that fills it
    // leaves no NUL before the next field, so the length is given explicitly.
    EXPECT_EQ(std::string(tag + 3, 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

TEST(StreamLoad, MemoryAndFileRangesGiveTheSameStream) {
    ScopedPlatform platform;
    std::string path = FixturePath("tone_22k_mono.mp3");
    std::vector<uint8_t> file = ReadWholeFile(path);
    std::vector<uint8_t> padded(100, 0);
    padded.insert(padded.end(), file.begin(), file.end());
    ScratchDir dir;
    WriteFile(dir.Path("padded.bin"), padded);

    HSTREAM fromFile = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    // Both padded loads skip the same 100 leading bytes, one in memory and one on disk; the plain
    // file load passes length 0 to take the whole file.
    HSTREAM fromMemory = BASS_StreamCreateFile(1, padded.data(), 100, file.size(), 0);
    HSTREAM fromRange =
        BASS_StreamCreateFile(0, dir.Path("padded.bin").c_str(), 100, file.size(), 0);
    ASSERT_NE(fromFile, 0u);
    ASSERT_NE(fromMemory, 0u);
    ASSERT_NE(fromRange, 0u);
    EXPECT_EQ(BASS_StreamGetLength(fromMemory), BASS_StreamGetLength(fromFile));
    EXPECT_EQ(BASS_StreamGetLength(fromRange), BASS_StreamGetLength(fromFile));
}

} // namespace
} // namespace qw::audio::testing
