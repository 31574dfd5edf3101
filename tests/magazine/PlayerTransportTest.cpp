// SPDX-License-Identifier: GPL-2.0-or-later
// The player bar and the end-of-track watch, driven by pointer input and the virtual clock on the
// real main window. Track lengths are exact: modules of whole 20 ms ticks.
#include "support/MagazineFixture.h"
#include "support/ModuleFiles.h"

#include "audio/Bass.h"
#include "audio/TestHooks.h"
#include "skin/Form2.h"
#include "toolkit/MessageDialog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace qw;
using namespace qw::testing;

namespace {

class PlayerTransportTest : public MagazineFixture {
protected:
    // Writes one category "chip" of modules "0.mod", "1.mod"... lasting lengthsMs, starts the
    // magazine and steps with Next to entry `first`.
    void StartWith(std::initializer_list<uint32_t> lengthsMs, int first = 0) {
        WriteInfoPage();
        int i = 0;
        for (uint32_t ms : lengthsMs) {
            std::string name = std::to_string(i++);
            dir.Write("MAG/MUSIC/chip/" + name + ".mod", MakeModule("Track " + name, ms));
        }
        Start();
        ASSERT_EQ(session.TopDialog(), nullptr);
        ASSERT_EQ(State().MusicCount, int(lengthsMs.size()));
        while (State().CurrentTrack != first)
            Next();
        ASSERT_EQ(State().TrackStartTick, hp.TickCount());
    }

    void Previous() { ClickButton(Form().Image10); }
    void Play() { ClickButton(Form().Image11); }
    void Pause() { ClickButton(Form().Image12); }
    void Stop() { ClickButton(Form().Image13); }
    void Next() { ClickButton(Form().Image14); }

    DWORD CurrentHandle() { return State().IsStream ? State().StreamHandle : State().MusicHandle; }
    DWORD ActiveState() {
        DWORD state = 0xFFFF;
        DWORD handle = CurrentHandle();
        OnProgram([&] { state = BASS_ChannelIsActive(handle); });
        return state;
    }

    // Moves the clock on with the decoders kept ahead, so that what the device plays does not
    // depend on when the decoding thread runs. Returns whether anything non-silent was played.
    bool Listen(uint32_t ms) {
        size_t from = hp.CapturedAudio().size();
        for (uint32_t done = 0; done < ms; done += std::min<uint32_t>(ms - done, 200)) {
            audio::FillDecodeAheadForTesting();
            hp.Advance(std::min<uint32_t>(ms - done, 200));
        }
        std::vector<int16_t> heard = hp.CapturedAudio();
        return std::any_of(heard.begin() + long(from), heard.end(),
                           [](int16_t s) { return s != 0; });
    }
    // The start tick relative to `since`, after the clock has moved on.
    uint32_t StartedAfter(uint32_t since) { return State().TrackStartTick - since; }
};

TEST_F(PlayerTransportTest, NextAndPreviousWrapAroundThePlaylist) {
    StartWith({1000, 1000, 1000, 1000, 1000}, 4);
    ASSERT_EQ(Form().Label3->Caption(), "chip - Track 4");
    Next();
    EXPECT_EQ(State().CurrentTrack, 0);
    EXPECT_EQ(Form().Label3->Caption(), "chip - Track 0");
    Previous();
    EXPECT_EQ(State().CurrentTrack, 4);
    EXPECT_EQ(Form().Label3->Caption(), "chip - Track 4");
    Previous();
    EXPECT_EQ(State().CurrentTrack, 3);
}

TEST_F(PlayerTransportTest, PausedTimeIsNotCountedTowardsTheEnd) {
    StartWith({10000, 2000});
    uint32_t start = hp.TickCount();
    hp.Advance(4000);
    Pause();
    EXPECT_TRUE(State().Paused);
    EXPECT_EQ(State().TrackLengthMs, 6000u);
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_PAUSED);
    EXPECT_FALSE(Listen(20000)) << "a paused track is silent";
    EXPECT_EQ(State().CurrentTrack, 0);
    EXPECT_EQ(State().TrackStartTick, start);

    Pause();
    uint32_t resumed = hp.TickCount();
    EXPECT_FALSE(State().Paused);
    EXPECT_EQ(State().TrackStartTick, resumed);
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(Listen(5990));
    EXPECT_EQ(State().CurrentTrack, 0);
    hp.Advance(110); // the watch's first tick at or after 6000 falls in here
    EXPECT_EQ(State().CurrentTrack, 1);
    EXPECT_GE(StartedAfter(resumed), 6000u);
    EXPECT_LT(StartedAfter(resumed), 6100u);
}

// What the device played between one track's last sound and the next one's first: the watch
// looks every 100 ms, so the silence lasts from the track's end to the next tick, never a tick.
TEST_F(PlayerTransportTest, NextTrackIsHeardAtTheFirstTickAfterTheLastOnesEnd) {
    // The first track starts at the watch's first moment and each next one on a tick, so these
    // lengths end 0, 80, 60, 40 and 20 ms before a tick.
    StartWith({1000, 1020, 1040, 1060, 1080});
    const size_t from = hp.CapturedAudio().size();
    // Ten ms at a time, with the decoders kept full as a device that never runs dry.
    for (int ms = 0; ms < 5600; ms += 10) {
        audio::FillDecodeAheadForTesting();
        hp.Advance(10);
    }
    ASSERT_EQ(State().CurrentTrack, 0) << "all five played, and the first again";
    const std::vector<int16_t> heard = hp.CapturedAudio();
    // Runs of silent frames inside the played stretch, in ms.
    std::vector<double> gapsMs;
    size_t run = 0;
    for (size_t i = from; i + 1 < heard.size(); i += 2) {
        if (heard[i] == 0 && heard[i + 1] == 0) {
            ++run;
            continue;
        }
        if (run > 0)
            gapsMs.push_back(double(run) / 44.1);
        run = 0;
    }
    std::sort(gapsMs.begin(), gapsMs.end());
    const std::vector<double> want = {20, 40, 60, 80};
    ASSERT_EQ(gapsMs.size(), want.size()) << "one gap per change, none after the 1000 ms track";
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(gapsMs[i], want[i], 1.0);
}

TEST_F(PlayerTransportTest, UnplayableEntryMovesOnAtTheFirstTick) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/chip/a.mod", MakeModule("Good", 2000));
    dir.Write("MAG/MUSIC/chip/b.mod", "not a module at all");
    Start();
    ASSERT_EQ(State().MusicCount, 2);
    while (State().CurrentTrack != 1)
        Next();
    uint32_t start = hp.TickCount();
    EXPECT_EQ(State().MusicHandle, 0u);
    EXPECT_EQ(State().TrackLengthMs, 0u);
    EXPECT_EQ(Form().Label3->Caption(), "chip - ");
    hp.Advance(100);
    EXPECT_EQ(State().CurrentTrack, 0);
    EXPECT_LE(StartedAfter(start), 100u);
    EXPECT_NE(State().MusicHandle, 0u);
}

// Track starts, in order, as (entry, start tick) while the clock moves on `ms` in steps of the
// watch's interval.
struct TrackStart {
    int track;
    uint32_t tick;
};

class UnplayableMusicTest : public PlayerTransportTest {
protected:
    // One category "junk" of files that no loader takes: a text, a picture, a sound format the
    // player has no decoder for, a video.
    void StartWithJunk() {
        WriteInfoPage();
        dir.Write("MAG/MUSIC/junk/a.mod", "not a module at all");
        dir.Write("MAG/MUSIC/junk/b.mp3", std::string(5000, '\x55'));
        dir.Write("MAG/MUSIC/junk/c.wav", "RIFF\x24\x08\x00\x00WAVEfmt " + std::string(2000, '\0'));
        dir.Write("MAG/MUSIC/junk/d.avi", "RIFF....AVI LIST" + std::string(9000, '\x07'));
        Start();
        ASSERT_EQ(session.TopDialog(), nullptr);
        ASSERT_EQ(State().MusicCount, 4);
    }
    std::vector<TrackStart> StartsOver(uint32_t ms) {
        std::vector<TrackStart> starts;
        uint32_t last = State().TrackStartTick;
        for (uint32_t done = 0; done < ms; done += 100) {
            hp.Advance(100);
            if (State().TrackStartTick != last) {
                last = State().TrackStartTick;
                starts.push_back({State().CurrentTrack, last});
            }
        }
        return starts;
    }
    // Each of the playlist's four entries started once, none twice.
    static bool EveryEntryOnce(const std::vector<TrackStart>& starts, int first) {
        if (starts.size() != 4)
            return false;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (starts[i].track != (first + int(i)) % 4)
                return false;
        }
        return true;
    }
};

// A whole round of the playlist without a start, then rest: no more loads, the title line as
// the last entry left it, until the reader asks for music again.
TEST_F(UnplayableMusicTest, OneRoundThenRestUntilTheReaderAsks) {
    StartWithJunk();
    const int first = State().CurrentTrack;
    // Start-up tried one entry; the watch tries the other three at its next ticks, then rests.
    std::vector<TrackStart> starts = StartsOver(60000);
    ASSERT_EQ(starts.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(starts[i].track, (first + 1 + int(i)) % 4);
    EXPECT_EQ(State().CurrentTrack, (first + 3) % 4);
    EXPECT_EQ(Form().Label3->Caption(), "junk - ");
    EXPECT_EQ(Form().Label3->Left(), 524 - Form().Label3->Width() / 2);
    EXPECT_TRUE(State().AutoAdvance);

    // Next, Previous and Play each start one more round from where they leave the player.
    struct Ask {
        const char* what;
        std::function<void()> press;
        int firstTried; // relative to the entry the player rests on
    };
    const Ask asks[] = {
        {"Next", [&] { Next(); }, 1},
        {"Previous", [&] { Previous(); }, -1},
        {"Play", [&] { Play(); }, 1}, // Play restarts the entry; the watch then moves on
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.what);
        int resting = State().CurrentTrack;
        uint32_t before = State().TrackStartTick;
        ask.press();
        std::vector<TrackStart> round;
        if (State().TrackStartTick != before)
            round.push_back({State().CurrentTrack, State().TrackStartTick});
        std::vector<TrackStart> more = StartsOver(60000);
        round.insert(round.end(), more.begin(), more.end());
        EXPECT_TRUE(EveryEntryOnce(round, (resting + ask.firstTried + 4) % 4))
            << round.size() << " starts";
        EXPECT_EQ(Form().Label3->Caption(), "junk - ");
    }

    // A file pressed in the list starts a round from that file.
    OpenCategory(kMusicWord, 0); // the category "junk"
    hp.MoveMouse(kLabelLeft + 2, kLabelTop + kPitch * 2 + 6);
    hp.Press(); // c.wav
    hp.Release();
    ASSERT_EQ(State().CurrentTrack, 2);
    std::vector<TrackStart> round = {{2, State().TrackStartTick}};
    std::vector<TrackStart> more = StartsOver(60000);
    round.insert(round.end(), more.begin(), more.end());
    EXPECT_TRUE(EveryEntryOnce(round, 2)) << round.size() << " starts";
}

// What a reader would do: put a real module in place of a broken file and press Play.
TEST_F(UnplayableMusicTest, AFileMadePlayableWhileRestingPlaysOnPlay) {
    StartWithJunk();
    StartsOver(1000);
    const uint32_t resting = State().TrackStartTick;
    dir.Write("MAG/MUSIC/junk/a.mod", MakeModule("Mended", 1000));
    EXPECT_TRUE(StartsOver(5000).empty()) << "nothing is read while resting";
    EXPECT_EQ(State().TrackStartTick, resting);
    Play();
    std::vector<TrackStart> starts = StartsOver(1000);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().track, 0);
    EXPECT_NE(State().MusicHandle, 0u);
    EXPECT_EQ(Form().Label3->Caption(), "junk - Mended");
    EXPECT_TRUE(Listen(500));
}

// One playable entry among unplayable ones: the player never rests, it passes the others at a
// tick each and comes back to it round after round.
TEST_F(UnplayableMusicTest, OnePlayableEntryKeepsThePlayerMoving) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/mixed/a.mod", "not a module");
    dir.Write("MAG/MUSIC/mixed/b.mod", MakeModule("Good", 1000));
    dir.Write("MAG/MUSIC/mixed/c.mod", "not one either");
    dir.Write("MAG/MUSIC/mixed/d.mp3", std::string(3000, '\x55'));
    Start();
    ASSERT_EQ(State().MusicCount, 4);
    std::vector<TrackStart> starts = StartsOver(10000);
    int goodStarts = 0;
    for (size_t i = 1; i < starts.size(); ++i) {
        if (starts[i].track != 1)
            continue;
        ++goodStarts;
        // The three others took one tick each since the good one ended.
        EXPECT_EQ(starts[i - 1].track, 0);
    }
    EXPECT_GE(goodStarts, 6); // a round takes 1000 ms and three ticks
}

TEST_F(PlayerTransportTest, RepeatRestartsWithTheLengthLeftAtThePause) {
    StartWith({2000, 1000});
    hp.Advance(500);
    Pause();
    hp.Advance(1000);
    Pause();
    ASSERT_EQ(State().TrackLengthMs, 1500u);
    uint32_t resumed = hp.TickCount();
    hp.MoveMouse(637, 741);
    hp.Press(mbRight);
    hp.Release(mbRight);
    ASSERT_TRUE(State().RepeatTrack);
    DWORD handle = CurrentHandle();

    hp.Advance(1490);
    EXPECT_EQ(State().TrackStartTick, resumed);
    hp.Advance(110);
    uint32_t restarted = State().TrackStartTick;
    EXPECT_GE(restarted - resumed, 1500u);
    EXPECT_LT(restarted - resumed, 1600u);
    EXPECT_EQ(State().CurrentTrack, 0);
    EXPECT_EQ(CurrentHandle(), handle) << "the same channel, from its start";
    EXPECT_EQ(State().TrackLengthMs, 1500u);
    EXPECT_TRUE(Listen(1000));
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_PLAYING);
    // Again after 1500 ms, not the track's 2000.
    hp.Advance(600);
    EXPECT_GE(State().TrackStartTick - restarted, 1500u);
    EXPECT_LT(State().TrackStartTick - restarted, 1600u);
    EXPECT_EQ(State().CurrentTrack, 0);
}

// A module over 1 MB starts before its samples are in and plays silence until they are, however
// long that takes (here its loading is held back, as a slow disk would): the watch counts from
// its sound, so the whole song is heard and the next track starts at the first tick after it.
TEST_F(PlayerTransportTest, ALargeModuleIsHeardToItsEndHoweverLongItsSamplesTake) {
    auto go = std::make_shared<std::atomic<bool>>(false);
    audio::SetModuleLoadHookForTesting([go](const std::atomic<bool>& cancelled) {
        while (!go->load() && !cancelled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    struct Unhook {
        std::shared_ptr<std::atomic<bool>> go;
        ~Unhook() {
            go->store(true);
            audio::SetModuleLoadHookForTesting({});
        }
    } unhook{go};
    WriteInfoPage();
    std::string large = MakeModule("Track 0", 1000);
    large.resize(1536 * 1024, '\0'); // past the size loaded at once; the module ignores the rest
    dir.Write("MAG/MUSIC/chip/0.mod", large);
    dir.Write("MAG/MUSIC/chip/1.mod", MakeModule("Track 1", 1000));
    Start();
    ASSERT_EQ(State().MusicCount, 2);
    do
        Next();
    while (State().CurrentTrack != 0);
    const uint32_t start = State().TrackStartTick;

    for (int ms = 0; ms < 700; ms += 100)
        hp.Advance(100); // silence: the samples are not in
    ASSERT_EQ(State().CurrentTrack, 0);
    go->store(true);
    const size_t from = hp.CapturedAudio().size();
    EXPECT_TRUE(Listen(990));
    EXPECT_EQ(State().CurrentTrack, 0) << "cut short by the time its samples took";
    const std::vector<int16_t> heard = hp.CapturedAudio();
    size_t sounding = 0;
    for (size_t i = from; i + 1 < heard.size(); i += 2)
        sounding += heard[i] != 0 || heard[i + 1] != 0;
    EXPECT_GE(double(sounding) / 44.1, 980.0) << "ms of the song heard";
    hp.Advance(110);
    EXPECT_EQ(State().CurrentTrack, 1);
    EXPECT_GE(StartedAfter(start), 1700u);
    EXPECT_LT(StartedAfter(start), 1800u);
}

TEST_F(PlayerTransportTest, AfterStopNothingMovesOnUntilPlay) {
    StartWith({2000, 2000, 2000});
    uint32_t start = hp.TickCount();
    hp.Advance(500);
    Stop();
    EXPECT_FALSE(State().AutoAdvance);
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(Listen(5000));
    EXPECT_EQ(State().CurrentTrack, 0);

    // Next starts a track but does not set the player moving on again.
    Next();
    EXPECT_FALSE(State().AutoAdvance);
    EXPECT_TRUE(Listen(2500));
    EXPECT_EQ(State().CurrentTrack, 1);
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_STOPPED) << "played to its end";

    // Play starts it again from its beginning but counts from its old start tick: its time is
    // long up, so the watch moves on at the next tick.
    start = State().TrackStartTick;
    Play();
    EXPECT_TRUE(State().AutoAdvance);
    EXPECT_EQ(State().TrackStartTick, start);
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_PLAYING);
    uint32_t pressed = hp.TickCount();
    hp.Advance(100);
    EXPECT_EQ(State().CurrentTrack, 2);
    EXPECT_LE(State().TrackStartTick - pressed, 100u);
}

TEST_F(PlayerTransportTest, StopThenPlayEndsTheReplayedTrackAtTheOldTime) {
    StartWith({2000, 2000});
    uint32_t start = hp.TickCount();
    hp.Advance(500);
    Stop();
    hp.Advance(1000);
    Play();
    EXPECT_TRUE(Listen(390));
    EXPECT_EQ(State().CurrentTrack, 0);
    hp.Advance(200);
    EXPECT_EQ(State().CurrentTrack, 1);
    EXPECT_GE(StartedAfter(start), 2000u);
    EXPECT_LT(StartedAfter(start), 2100u);
}

TEST_F(PlayerTransportTest, PauseOnAStoppedTrackNeverResumes) {
    StartWith({2000, 2000});
    hp.Advance(500);
    Stop();
    Pause();
    EXPECT_TRUE(State().Paused);
    EXPECT_EQ(State().TrackLengthMs, 1500u);
    hp.Advance(1000);
    Pause();
    EXPECT_TRUE(State().Paused);
    EXPECT_EQ(State().TrackLengthMs, 0u); // 1500 - 1500: the time since the start, again
    hp.Advance(1000);
    Pause();
    EXPECT_TRUE(State().Paused);
    EXPECT_EQ(State().TrackLengthMs, uint32_t(0 - 2500u)) << "wraps below zero";
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_STOPPED);
    // Play sets the player moving on, but the pause still holds the watch.
    Play();
    EXPECT_TRUE(State().Paused);
    EXPECT_EQ(ActiveState(), BASS_ACTIVE_PLAYING);
    hp.Advance(5000);
    EXPECT_EQ(State().CurrentTrack, 0);
}

TEST_F(PlayerTransportTest, TrackStartedWhilePausedIsWatchedOnlyAfterTwoPauses) {
    StartWith({2000, 1000, 1000});
    hp.Advance(500);
    Pause();
    Next();
    EXPECT_TRUE(State().Paused);
    EXPECT_TRUE(Listen(300)) << "the new track plays";
    EXPECT_EQ(State().TrackLengthMs, 1000u);
    hp.Advance(2000);
    EXPECT_EQ(State().CurrentTrack, 1);
    Pause(); // the track has ended: a stopped channel takes the pause branch again
    EXPECT_TRUE(State().Paused);
    Previous();
    Pause();
    ASSERT_EQ(ActiveState(), BASS_ACTIVE_PAUSED);
    Pause();
    EXPECT_FALSE(State().Paused);
    hp.Advance(2100);
    EXPECT_EQ(State().CurrentTrack, 1);
}

TEST_F(PlayerTransportTest, RepeatSpotTakesAnyButtonOnItsEdgesToo) {
    StartWith({2000});
    TImage& indicator = *Form().Image15;
    struct Press {
        Point at;
        MouseButton button;
        bool on;
    };
    const Press presses[] = {
        {{637, 741}, mbRight, true},  // bottom-right corner, one beyond the picture
        {{621, 711}, mbMiddle, true}, // top-left corner
        {{630, 725}, mbLeft, true},   {{638, 741}, mbLeft, false},
        {{637, 742}, mbRight, false}, {{630, 710}, mbLeft, false},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(::testing::Message() << p.at.x << "," << p.at.y);
        if (indicator.Visible()) {
            hp.Click(625, 720); // repeat off
            ASSERT_FALSE(State().RepeatTrack);
            ASSERT_FALSE(indicator.Visible());
        }
        hp.MoveMouse(p.at.x, p.at.y);
        hp.Press(p.button);
        hp.Release(p.button);
        EXPECT_EQ(State().RepeatTrack, p.on);
        EXPECT_EQ(indicator.Visible(), p.on);
    }

    // On the visible indicator only a click turns it off: not a right press.
    hp.MoveMouse(637, 741);
    hp.Press(mbLeft);
    hp.Release(mbLeft);
    ASSERT_TRUE(indicator.Visible());
    hp.MoveMouse(625, 720);
    hp.Press(mbRight);
    hp.Release(mbRight);
    EXPECT_TRUE(State().RepeatTrack);
    EXPECT_TRUE(indicator.Visible());
    // Its extra column and row still reach the background, which leaves repeat on.
    hp.Click(637, 730);
    EXPECT_TRUE(State().RepeatTrack);
    hp.Click(625, 720);
    EXPECT_FALSE(State().RepeatTrack);
    EXPECT_FALSE(indicator.Visible());
}

TEST_F(PlayerTransportTest, MusicMovesOnWhileTheAboutBoxOrAMessageIsOpen) {
    StartWith({1000, 1000, 1000});
    hp.MoveMouse(50, 640);
    hp.Click(50, 640);
    ASSERT_TRUE(State().Form2->Visible());
    EXPECT_TRUE(Listen(1100));
    EXPECT_EQ(State().CurrentTrack, 1);
    EXPECT_TRUE(Listen(500)) << "the next track is heard";
    hp.Click(300, 300);
    ASSERT_FALSE(State().Form2->Visible());

    OnProgram([] { ShowMessage("busy"); });
    ASSERT_EQ(session.TopDialogText(), "busy");
    EXPECT_TRUE(Listen(600));
    EXPECT_EQ(State().CurrentTrack, 2);
    EXPECT_TRUE(Listen(500));
    session.CloseDialog();
    EXPECT_EQ(session.TopDialog(), nullptr);
}

} // namespace
