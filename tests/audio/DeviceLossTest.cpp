// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device goes away while music plays and comes back later, on the headless machine's
// recording device. While it is away the output is silent but the channels go on in real time,
// keeping their states; once it is back they are heard again from where the music has got to,
// so a track still ends at its own length from its start. Under ThreadSanitizer this is where
// the reopening thread would race the program's.
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "audio/Bass.h"
#include "audio/TestHooks.h"
#include "backend/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace qw::audio::testing {
namespace {

constexpr DWORD kMagazineFlags = BASS_MUSIC_RAMP | BASS_MUSIC_CALCLEN | BASS_MUSIC_NONINTER;
// Reopening is tried every two seconds of real time; this is only the give-up point.
constexpr std::chrono::seconds kReopenTimeout{30};

size_t FramesIn(uint32_t ms) {
    return size_t(ms) * 441 / 10;
}

class DeviceLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCurrentPlatform(&hp);
        BASS_Free(); // the silent clock counts from this machine's tick count
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        ASSERT_TRUE(hp.AudioOpen());
    }
    void TearDown() override {
        BASS_Free();
        SetCurrentPlatform(nullptr);
    }

    // Moves the clock on in steps the decoded queues always cover, so that what the device
    // records never depends on when the decoding thread runs.
    void Listen(uint32_t ms) {
        for (uint32_t done = 0; done < ms;) {
            uint32_t step = std::min<uint32_t>(ms - done, 100);
            FillDecodeAheadForTesting();
            hp.Advance(step);
            done += step;
        }
    }
    // The recorded frames from `from` on that are not silent.
    size_t SoundingFrames(size_t fromFrame) {
        std::vector<int16_t> heard = hp.CapturedAudio();
        size_t sounding = 0;
        for (size_t f = fromFrame; f * 2 + 1 < heard.size(); ++f)
            sounding += heard[f * 2] != 0 || heard[f * 2 + 1] != 0;
        return sounding;
    }
    // Where the last sound was recorded, in frames from the start of the recording.
    size_t LastSoundFrame() {
        std::vector<int16_t> heard = hp.CapturedAudio();
        auto last = std::find_if(heard.rbegin(), heard.rend(), [](int16_t s) { return s != 0; });
        return size_t(heard.rend() - last) / 2;
    }
    size_t RecordedFrames() { return hp.CapturedAudio().size() / 2; }

    HeadlessPlatform hp;
};

struct LongChannel {
    const char* name;
    std::function<DWORD()> open;
};

TEST_F(DeviceLossTest, SilentWhileLostThenHeardFromWhereTheMusicHasGot) {
    const LongChannel kinds[] = {
        // 3.84 s: 32 rows of 6 ticks at 125 BPM.
        {"mod",
         [] {
             std::vector<uint8_t> mod = MakeMod({.title = "t", .rows = 32});
             return BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
         }},
        {"mp3",
         [] {
             return BASS_StreamCreateFile(0, FixturePath("noise_44k_vbr_untagged.mp3").c_str(), 0,
                                          0, 0);
         }},
    };
    for (const LongChannel& kind : kinds) {
        SCOPED_TRACE(kind.name);
        BASS_Free();
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        const DWORD channel = kind.open();
        ASSERT_NE(channel, 0u);
        QWORD lengthBytes = BASS_MusicGetLength(channel, 1) + BASS_StreamGetLength(channel);
        const auto lengthMs = uint32_t(BASS_ChannelBytes2Seconds(channel, lengthBytes) * 1000);
        ASSERT_GT(lengthMs, 1200u);
        const uint32_t quarter = lengthMs / 4;

        // A channel paused and one stopped keep their states through it all.
        std::vector<uint8_t> other = MakeMod({.title = "o", .rows = 64});
        const HMUSIC paused = BASS_MusicLoad(1, other.data(), 0, DWORD(other.size()), 0, 0);
        const HMUSIC stopped = BASS_MusicLoad(1, other.data(), 0, DWORD(other.size()), 0, 0);
        ASSERT_TRUE(BASS_ChannelPlay(paused, 1));
        ASSERT_TRUE(BASS_ChannelPause(paused));
        auto expectStates = [&](const char* when) {
            EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING) << when;
            EXPECT_EQ(BASS_ChannelIsActive(paused), BASS_ACTIVE_PAUSED) << when;
            EXPECT_EQ(BASS_ChannelIsActive(stopped), BASS_ACTIVE_STOPPED) << when;
        };

        const size_t start = RecordedFrames();
        ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
        Listen(quarter);
        ASSERT_GT(SoundingFrames(start), 0u);

        const size_t lostAt = RecordedFrames();
        hp.LoseAudioDevice();
        EXPECT_FALSE(hp.AudioOpen());
        Listen(quarter);
        expectStates("while lost");
        EXPECT_NEAR(double(RecordedFrames() - lostAt), double(FramesIn(quarter)), 1.0)
            << "the output goes on in time";
        EXPECT_EQ(SoundingFrames(lostAt), 0u) << "and is silent";

        hp.SetAudioAvailable(true);
        ASSERT_TRUE(hp.WaitAudioOpen(kReopenTimeout));
        expectStates("once the device is back");
        const size_t backAt = RecordedFrames();
        Listen(100);
        EXPECT_GT(SoundingFrames(backAt), FramesIn(90)) << "heard again at once";

        // Half the length has gone by since the start: the rest plays, and the channel ends at
        // its own length from its start, not later by the time the device was away.
        Listen(lengthMs - 2 * quarter - 100 - 60);
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        Listen(120);
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
        const size_t endFrame = LastSoundFrame() - start;
        EXPECT_NEAR(double(endFrame), double(FramesIn(lengthMs)), double(FramesIn(60)));
        EXPECT_EQ(BASS_ChannelIsActive(paused), BASS_ACTIVE_PAUSED);
    }
}

TEST_F(DeviceLossTest, LostAgainAfterComingBackAndFreedWhileLost) {
    std::vector<uint8_t> mod = MakeMod({.title = "t", .rows = 64, .speed = 31, .tempoBpm = 32});
    const HMUSIC music = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
    ASSERT_TRUE(BASS_ChannelPlay(music, 1));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Listen(200);
        hp.LoseAudioDevice();
        Listen(200);
        EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_PLAYING);
        hp.SetAudioAvailable(true);
        ASSERT_TRUE(hp.WaitAudioOpen(kReopenTimeout));
        const size_t backAt = RecordedFrames();
        Listen(200);
        EXPECT_GT(SoundingFrames(backAt), FramesIn(180));
    }
    // Closing while the device is away (the reopening thread waiting for its next turn) neither
    // hangs nor leaves a device open; a new start opens one at once.
    hp.LoseAudioDevice();
    EXPECT_TRUE(BASS_Free());
    hp.SetAudioAvailable(true);
    EXPECT_FALSE(hp.AudioOpen());
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_TRUE(hp.AudioOpen());
}

} // namespace
} // namespace qw::audio::testing
