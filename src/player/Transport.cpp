// SPDX-License-Identifier: GPL-2.0-or-later
// The player bar: Previous, Play, Pause/resume, Stop, Next, the repeat spot, and the watch that
// moves on when the current track's time is up.
#include "app/Form1.h"
#include "audio/AudioEngine.h"
#include "audio/Bass.h"
#include "skin/HitSpots.h"
#include "state/MagazineState.h"
#include "system/Platform.h"

namespace qw {

namespace {

// The channel the buttons act on: the stream while an MP3 plays, else the module.
HCHANNEL CurrentHandle() {
    return Magazine.IsStream ? Magazine.StreamHandle : Magazine.MusicHandle;
}

} // namespace

void TForm1::Image10Click(TObject*) {
    MagazineState& m = Magazine;
    if (m.MusicCount == 0)
        return;
    m.CurrentTrack = m.CurrentTrack - 1;
    if (m.CurrentTrack < 0)
        m.CurrentTrack = m.MusicCount - 1;
    PlayTrack(m.CurrentTrack);
}

void TForm1::Image11Click(TObject*) {
    FailedStartsInARow = 0; // the player tries the playlist again from here
    Magazine.AutoAdvance = true;
    BASS_ChannelPlay(CurrentHandle(), true);
}

void TForm1::Image12Click(TObject*) {
    MagazineState& m = Magazine;
    if (BASS_ChannelIsActive(CurrentHandle()) == BASS_ACTIVE_PAUSED) {
        m.TrackStartTick = GetTickCount();
        BASS_ChannelPlay(CurrentHandle(), false);
        m.Paused = false;
    } else {
        // Also taken on a stopped track, which then never reports paused: each press subtracts
        // the time since the start tick again.
        CountFromTheSound();
        m.Paused = true;
        BASS_ChannelPause(CurrentHandle());
        m.TrackLengthMs = m.TrackLengthMs - (GetTickCount() - m.TrackStartTick);
    }
}

void TForm1::Image13Click(TObject*) {
    Magazine.AutoAdvance = false;
    BASS_ChannelStop(CurrentHandle());
}

void TForm1::Image14Click(TObject*) {
    MagazineState& m = Magazine;
    if (m.MusicCount == 0)
        return;
    m.CurrentTrack = m.CurrentTrack + 1;
    if (m.CurrentTrack == m.MusicCount)
        m.CurrentTrack = 0;
    PlayTrack(m.CurrentTrack);
}

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    // A press on the skin where the repeat spot lies (its picture hidden, or on its far edges).
    if (OnSpot(*Image15, x, y)) {
        Magazine.RepeatTrack = true;
        Image15->Show();
    }
}

void TForm1::Image15Click(TObject*) {
    Magazine.RepeatTrack = false;
    Image15->Hide();
}

void TForm1::CountFromTheSound() {
    MagazineState& m = Magazine;
    if (m.IsStream)
        return;
    // Output frames of 44100 Hz.
    const uint64_t frames = audio::AudioEngine::Instance().FramesBeforeSound(m.MusicHandle);
    const uint32_t silenceMs = uint32_t(frames * 1000 / 44100);
    if (silenceMs > SilenceCountedMs) {
        m.TrackStartTick = m.TrackStartTick + (silenceMs - SilenceCountedMs);
        SilenceCountedMs = silenceMs;
    }
}

void TForm1::Timer2Timer(TObject*) {
    MagazineState& m = Magazine;
    if (m.MusicCount == 0)
        return;
    CountFromTheSound();
    if (!m.AutoAdvance || m.Paused)
        return;
    uint32_t elapsed = GetTickCount() - m.TrackStartTick;
    if (elapsed < m.TrackLengthMs)
        return;
    if (m.RepeatTrack) {
        // The remaining length stays: after a pause the repeat ends that much early.
        BASS_ChannelPlay(CurrentHandle(), true);
        m.TrackStartTick = GetTickCount();
    } else if (FailedStartsInARow < m.MusicCount) {
        AdvancingByItself = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{AdvancingByItself};
        Image14Click(Image14);
    }
    // Otherwise a whole round of the playlist found nothing to play: trying again at every tick
    // would only read the same files again. The player rests on this entry until the reader
    // presses Play, Previous, Next or a file.
}

} // namespace qw
