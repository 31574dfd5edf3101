// SPDX-License-Identifier: GPL-2.0-or-later
// Playing through the mixer: what the device receives across play, pause, resume, stop and
// restart; the end of a channel; the sum of two channels; and the silent output's clock.
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/Bass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qw::audio::testing {
namespace {

constexpr DWORD kMagazineFlags = BASS_MUSIC_RAMP | BASS_MUSIC_CALCLEN | BASS_MUSIC_NONINTER;

// An empty buffer counts as silent too, since all_of holds for an empty range.
bool Silent(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

// Takes the first part by value, so the caller's own buffer stays as it was and can still be
// compared later.
std::vector<int16_t> Concat(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each kind of channel the engine plays: a module, an MP3 at the output rate, and MP3s that
// go through the resampler (mono and stereo).
struct ChannelCase {
    // Shown by SCOPED_TRACE, so that a failure inside a loop over the cases tells which kind of
    // channel it came from.
    const char* name;
    // Opens a new channel on each call and returns its handle, or 0 on failure. It is a function
    // rather than a ready handle because each test has to set up its own platform before anything
    // is loaded.
    std::function<DWORD()> open;
};

std::vector<ChannelCase> ChannelCases() {
    return {
        {"mod",
         [] {
             // The buffer dies when this lambda returns, before the channel is ever played, so the
             // engine must not depend on the caller's bytes once the load is done.
             std::vector<uint8_t> mod = MakeMod({.title = "t", .rows = 64});
             return BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
         }},
        {"mp3 44100 stereo",
         [] {
             return BASS_StreamCreateFile(0, FixturePath("tone_44k_stereo_tag.mp3").c_str(), 0, 0,
                                          0);
         }},
        {"mp3 22050 mono",
         [] {
             return BASS_StreamCreateFile(0, FixturePath("tone_22k_mono.mp3").c_str(), 0, 0, 0);
         }},
        {"mp3 32000 stereo",
         [] {
             return BASS_StreamCreateFile(0, FixturePath("tone_32k_stereo_title30.mp3").c_str(), 0,
                                          0, 0);
         }},
    };
}

TEST(Playback, PauseResumeStopAndRestartAsHeard) {
    for (const ChannelCase& c : ChannelCases()) {
        SCOPED_TRACE(c.name);
        // A new platform for each case, so that no channel left by the case before can sound in
        // this one.
        ScopedPlatform platform;
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        DWORD channel = c.open();
        ASSERT_NE(channel, 0u);
        EXPECT_TRUE(Silent(platform->Pull(2000))) << "a loaded channel waits for Play";

        // The uninterrupted beginning, to compare every later piece with.
        ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
        // Pull counts frames while the vector holds interleaved stereo samples: 9000 frames are
        // 18000 samples. The pieces below are three of 3000 frames, 6000 samples each.
        std::vector<int16_t> reference = platform->Pull(9000);
        ASSERT_FALSE(Silent(reference));

        // The reference pull has moved the channel on by 9000 frames, so only a restart makes the
        // first piece line up with sample 0.
        ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
        std::vector<int16_t> first = platform->Pull(3000);
        EXPECT_TRUE(BASS_ChannelPause(channel));
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PAUSED);
        EXPECT_TRUE(Silent(platform->Pull(2000))) << "silence while paused";
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        std::vector<int16_t> second = platform->Pull(3000);
        // The two pieces must match samples 0 to 11999 exactly. The 2000 frames pulled during the
        // pause must not move the position, and neither pausing nor resuming may drop, repeat or
        // fade a frame.
        EXPECT_EQ(Concat(first, second),
                  std::vector<int16_t>(reference.begin(), reference.begin() + 12000))
            << "resume continues where the pause began";

        EXPECT_TRUE(BASS_ChannelStop(channel));
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
        EXPECT_TRUE(Silent(platform->Pull(2000))) << "silence while stopped";
        // A refused pause must also leave the state alone: if it turned to paused here, the check
        // below would see it.
        EXPECT_FALSE(BASS_ChannelPause(channel)) << "a stopped channel does not pause";
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        std::vector<int16_t> third = platform->Pull(3000);
        // Stopping keeps the position, like a pause: the third piece is samples 12000 to 17999,
        // the rest of the reference.
        EXPECT_EQ(third, std::vector<int16_t>(reference.begin() + 12000, reference.end()))
            << "play without restart goes on after a stop";

        ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        // This restart comes while the channel is playing, without a stop first. 4500 frames are
        // 9000 samples.
        EXPECT_EQ(platform->Pull(4500),
                  std::vector<int16_t>(reference.begin(), reference.begin() + 9000))
            << "restart begins again";
    }
}

// A device that takes audio well ahead must be told how each change of what plays is heard:
// what it holds is dropped when a channel starts or stops, held back when the last playing
// channel pauses, and played on when it resumes; nothing when nothing changes.
TEST(Playback, ChangesOfWhatPlaysAreHeardAtOnce) {
    using H = AudioOutput::Heard;
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    std::vector<uint8_t> mod = MakeMod({.title = "t", .rows = 64});
    DWORD a = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
    DWORD b = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<H> heard;
    };
    const Step steps[] = {
        {"play", [&] { BASS_ChannelPlay(a, 1); }, {H::Drop}},
        {"play while playing", [&] { BASS_ChannelPlay(a, 0); }, {}},
        {"pause the only one playing", [&] { BASS_ChannelPause(a); }, {H::Hold}},
        {"pause again", [&] { BASS_ChannelPause(a); }, {}},
        {"resume", [&] { BASS_ChannelPlay(a, 0); }, {H::Resume}},
        {"a second one starts", [&] { BASS_ChannelPlay(b, 1); }, {H::Drop}},
        {"pause while another plays on", [&] { BASS_ChannelPause(a); }, {}},
        {"stop the other", [&] { BASS_ChannelStop(b); }, {H::Drop}},
        {"stop it again", [&] { BASS_ChannelStop(b); }, {}},
        {"restart the paused one", [&] { BASS_ChannelPlay(a, 1); }, {H::Drop}},
        {"stop", [&] { BASS_ChannelStop(a); }, {H::Drop}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(platform->TakeHeard(), step.heard);
        platform->Pull(2000); // heard a little, so a restart starts again
    }
}

TEST(Playback, ChannelEndsAfterItsLengthAndThenReportsStopped) {
    for (const ChannelCase& c : ChannelCases()) {
        SCOPED_TRACE(c.name);
        ScopedPlatform platform;
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        DWORD channel = c.open();
        // A handle is either a module or a stream. Adding both lengths lets one line serve every
        // case, and relies on the call for the other kind giving 0.
        QWORD lengthBytes = BASS_MusicGetLength(channel, 1) + BASS_StreamGetLength(channel);
        double seconds = BASS_ChannelBytes2Seconds(channel, lengthBytes);
        // The length is in bytes at the channel's own format, so it goes through seconds to reach
        // output frames. One second of 22050 Hz mono is 44100 bytes, which is 1.0 s and so 44100
        // frames. Rounding keeps a tiny floating-point error from costing a frame, which the
        // checks below would notice.
        size_t frames = size_t(std::llround(seconds * 44100));
        ASSERT_GT(frames, 10000u);

        // It plays exactly its reported length: still playing one frame before, stopped after.
        ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
        std::vector<int16_t> heard = platform->Pull(frames - 1);
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        // The last 1000 frames must hold sound, so a channel that fell silent early but still
        // reported playing would fail.
        EXPECT_FALSE(Silent(std::vector<int16_t>(heard.end() - 2000, heard.end())));
        // The first of these frames is the channel's last, and the second lies past its end.
        platform->Pull(2);
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
        EXPECT_TRUE(Silent(platform->Pull(1000)));

        // Without the restart flag a stopped channel goes on from its position; one that has
        // reached its end has nothing left there and begins again.
        EXPECT_TRUE(BASS_ChannelPlay(channel, 0)) << "an ended channel plays again from the start";
        EXPECT_FALSE(Silent(platform->Pull(1000)));
    }
}

TEST(Playback, MixerSumsChannelsAndClips) {
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    // Two full-scale square waves: their sum overflows 16 bits unless clipped.
    std::vector<uint8_t> loud = MakeMod({.title = "loud", .rows = 64, .amplitude = 127});
    HMUSIC a = BASS_MusicLoad(1, loud.data(), 0, DWORD(loud.size()), kMagazineFlags, 0);
    HSTREAM b = BASS_StreamCreateFile(0, FixturePath("tone_44k_320k.mp3").c_str(), 0, 0, 0);
    HMUSIC c = BASS_MusicLoad(1, loud.data(), 0, DWORD(loud.size()), kMagazineFlags, 0);

    // Records one channel by itself from its beginning, then stops it so that it cannot sound in
    // the next recording.
    auto alone = [&](DWORD channel) {
        BASS_ChannelPlay(channel, 1);
        std::vector<int16_t> samples = platform->Pull(8000);
        BASS_ChannelStop(channel);
        return samples;
    };
    // The initialisers run from left to right, each finished before the next, so the recordings do
    // not overlap.
    std::vector<int16_t> soundA = alone(a), soundB = alone(b), soundC = alone(c);
    // Nothing is pulled between these calls, so all three channels start on the same output frame
    // and can be compared sample by sample.
    for (DWORD channel : {a, b, c})
        BASS_ChannelPlay(channel, 1);
    std::vector<int16_t> mixed = platform->Pull(8000);

    bool clipped = false;
    for (size_t i = 0; i < mixed.size(); ++i) {
        // Summed as int, where three 16-bit samples cannot overflow. The mixer has to clip once,
        // after the whole sum: 30000 + 30000 - 30000 is 30000, but clipping after each addition
        // would give 2767.
        int sum = soundA[i] + soundB[i] + soundC[i];
        ASSERT_EQ(mixed[i], std::clamp(sum, -32768, 32767)) << "sample " << i;
        clipped = clipped || sum != mixed[i];
    }
    EXPECT_TRUE(clipped) << "the fixture should drive the sum past 16 bits";
}

// No sound device: the engine still plays into a silent output that runs on the tick count.
TEST(SilentOutput, ChannelsEndAfterTheirRealDurationAsTheClockAdvances) {
    for (auto device : {TestPlatform::Device::None, TestPlatform::Device::Refusing}) {
        for (const ChannelCase& c : ChannelCases()) {
            SCOPED_TRACE(c.name);
            ScopedPlatform platform(device);
            // Init reports the failure, yet loading and playing must work all the same from here
            // on.
            EXPECT_EQ(BASS_Init(1, 44100, 0, nullptr, nullptr), 0);
            DWORD channel = c.open();
            ASSERT_NE(channel, 0u);
            QWORD lengthBytes = BASS_MusicGetLength(channel, 1) + BASS_StreamGetLength(channel);
            auto lengthMs = uint32_t(BASS_ChannelBytes2Seconds(channel, lengthBytes) * 1000);
            // Keeps the unsigned subtraction below from wrapping and leaves the 20 ms margins
            // room.
            ASSERT_GT(lengthMs, 300u);

            ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
            platform->AdvanceMs(lengthMs / 2);
            EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
            // Time spent paused does not count.
            ASSERT_TRUE(BASS_ChannelPause(channel));
            platform->AdvanceMs(60000);
            EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PAUSED);
            ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
            // Stops 20 ms short of the end. For a length of 1001 ms, 500 and then 481 ms have been
            // played, 981 in all; the next 40 ms bring it to 1021. The margins also cover the part
            // of a millisecond cut off in lengthMs.
            platform->AdvanceMs(lengthMs - lengthMs / 2 - 20);
            EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
            platform->AdvanceMs(40);
            EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
            EXPECT_FALSE(platform->DeviceRunning());
        }
    }
}

TEST(SilentOutput, CallsBeforeInitAndAfterFreePlaySilently) {
    ScopedPlatform platform;
    std::vector<uint8_t> mod = MakeMod({.title = "early", .rows = 16});
    HMUSIC before = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
    ASSERT_NE(before, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(before, 1));
    // Shorter than the song, which the last part of this test sees end within 2000 ms.
    platform->AdvanceMs(1000);
    EXPECT_EQ(BASS_ChannelIsActive(before), BASS_ACTIVE_PLAYING);

    // Once the device opens, the channel loaded before it is heard.
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << "already initialised";
    EXPECT_FALSE(Silent(platform->Pull(2000)));

    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(platform->DeviceRunning());
    EXPECT_EQ(BASS_ChannelIsActive(before), BASS_ACTIVE_STOPPED) << "Free released the channel";
    // The old handle may still be asked about after Free: it answers with an empty name instead of
    // failing.
    EXPECT_STREQ(BASS_MusicGetName(before), "");
    EXPECT_TRUE(BASS_Free()) << "twice is harmless";

    HMUSIC after = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
    ASSERT_NE(after, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(after, 1));
    platform->AdvanceMs(2000);
    EXPECT_EQ(BASS_ChannelIsActive(after), BASS_ACTIVE_STOPPED);
}

// A stopped channel gives back its memory when the next is loaded, and is read again from its
// file if it is ever played.
TEST(Playback, StoppedChannelFromFileCanBePlayedAfterOthersWereLoaded) {
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    ScratchDir dir;
    WriteFile(dir.Path("a.mod"), MakeMod({.title = "first", .rows = 64}));
    HMUSIC first = BASS_MusicLoad(0, dir.Path("a.mod").c_str(), 0, 0, kMagazineFlags, 0);
    BASS_ChannelPlay(first, 1);
    std::vector<int16_t> reference = platform->Pull(4000);
    BASS_ChannelStop(first);

    // Loading another channel is what makes the engine let go of the stopped one's data.
    HSTREAM second = BASS_StreamCreateFile(0, FixturePath("tone_22k_mono.mp3").c_str(), 0, 0, 0);
    ASSERT_NE(second, 0u);
    // Name and state must still be answered while the data is released, without the channel being
    // played.
    EXPECT_STREQ(BASS_MusicGetName(first), "first");
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(BASS_ChannelPlay(first, 1));
    // Reading the file again must give exactly the same samples as the first time.
    EXPECT_EQ(platform->Pull(4000), reference);
}

// The tone of the left channel of stereo frames [from, to) at 44100 Hz: half its zero crossings
// a second.
double ToneHz(const std::vector<int16_t>& stereo, double fromSeconds, double toSeconds) {
    const size_t from = size_t(fromSeconds * 44100), to = size_t(toSeconds * 44100);
    int crossings = 0;
    for (size_t i = from + 1; i < to && 2 * i < stereo.size(); ++i)
        crossings += (stereo[2 * (i - 1)] < 0) != (stereo[2 * i] < 0);
    return crossings / 2.0 / (toSeconds - fromSeconds);
}

// MPEG 2.5 at 11025 Hz mono is heard at its own pitch; and a stream whose rate changes midway
// (a 440 Hz tone at 22050 Hz joined to a 330 Hz one at 11025 Hz, made with `lame -t`) goes on at
// the new rate, where libmpg123, allowed only the first rate, stopped decoding and wrote
// "Unable to set up output format!" on the terminal.
TEST(Playback, LowRatesAndARateChangeMidwayKeepTheirPitchAndTheTerminalQuiet) {
    struct Span {
        double fromSeconds, toSeconds, hz;
    };
    struct Case {
        const char* file;
        std::vector<Span> spans;
    } cases[] = {
        {"tone_11k_mono.mp3", {{0.1, 0.9, 330}}},
        {"rate_change_22k_to_11k.mp3", {{0.08, 0.28, 440}, {0.5, 0.72, 330}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScopedPlatform platform;
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        ::testing::internal::CaptureStderr();
        HSTREAM stream = BASS_StreamCreateFile(0, FixturePath(c.file).c_str(), 0, 0, 0);
        ASSERT_TRUE(BASS_ChannelPlay(stream, 1));
        const std::vector<int16_t> heard = platform->Pull(44100);
        BASS_ChannelStop(stream);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        for (const Span& span : c.spans)
            EXPECT_NEAR(ToneHz(heard, span.fromSeconds, span.toSeconds), span.hz, span.hz * 0.03)
                << "from " << span.fromSeconds << " s";
    }
}

} // namespace
} // namespace qw::audio::testing
