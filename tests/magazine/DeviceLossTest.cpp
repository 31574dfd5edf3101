// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device goes away while the magazine plays and comes back: the reader sees nothing,
// the watch moves on to the next track as if the music were heard, and once the device is back
// the track is heard from where the watch says it is, ending when the watch ends it.
#include "support/MagazineFixture.h"
#include "support/ModuleFiles.h"

#include "audio/Bass.h"

#include <algorithm>
#include <chrono>

using namespace qw;
using namespace qw::testing;

namespace {

class DeviceLossTest : public MagazineFixture {
protected:
    DWORD CurrentHandle() { return State().IsStream ? State().StreamHandle : State().MusicHandle; }
    DWORD ActiveState(DWORD handle) {
        DWORD state = 0xFFFF;
        OnProgram([&] { state = BASS_ChannelIsActive(handle); });
        return state;
    }
    // Moves the clock on with the decoders kept ahead; returns how many recorded frames sound.
    size_t Listen(uint32_t ms) {
        const size_t from = hp.CapturedAudio().size();
        for (uint32_t done = 0; done < ms;) {
            uint32_t step = std::min<uint32_t>(ms - done, 100);
            audio::FillDecodeAheadForTesting();
            hp.Advance(step);
            done += step;
        }
        const std::vector<int16_t> heard = hp.CapturedAudio();
        size_t sounding = 0;
        for (size_t i = from; i + 1 < heard.size(); i += 2)
            sounding += heard[i] != 0 || heard[i + 1] != 0;
        return sounding;
    }
};

TEST_F(DeviceLossTest, TheWatchAndTheMusicStayInStepWhileTheDeviceIsAway) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/chip/0.mod", MakeModule("Track 0", 2000));
    dir.Write("MAG/MUSIC/chip/1.mod", MakeModule("Track 1", 10000));
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr);
    while (State().CurrentTrack != 0)
        ClickButton(Form().Image14);
    ASSERT_TRUE(hp.AudioOpen());
    EXPECT_GT(Listen(500), 0u);

    hp.LoseAudioDevice();
    // The first track's time runs out while nothing can be heard: the next one starts on time.
    EXPECT_EQ(Listen(1600), 0u);
    ASSERT_EQ(State().CurrentTrack, 1);
    EXPECT_EQ(Form().Label3->Caption(), "chip - Track 1");
    const uint32_t secondStart = State().TrackStartTick;
    const DWORD second = CurrentHandle();
    EXPECT_EQ(ActiveState(second), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(Listen(1000), 0u);
    EXPECT_EQ(session.TopDialog(), nullptr) << "nothing is shown to the reader";

    hp.SetAudioAvailable(true);
    ASSERT_TRUE(hp.WaitAudioOpen(std::chrono::seconds(30)));
    EXPECT_EQ(ActiveState(second), BASS_ACTIVE_PLAYING);
    EXPECT_GT(Listen(1000), 0u) << "the second track is heard";
    EXPECT_EQ(session.TopDialog(), nullptr);

    // Its channel ends when the watch says the track is over, not later by the time away.
    Listen(secondStart + 10000 - 150 - hp.TickCount());
    EXPECT_EQ(ActiveState(second), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(State().CurrentTrack, 1);
    Listen(250);
    EXPECT_EQ(ActiveState(second), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(State().CurrentTrack, 0);
}

} // namespace
