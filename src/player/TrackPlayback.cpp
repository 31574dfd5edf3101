// SPDX-License-Identifier: GPL-2.0-or-later
// Starting one playlist entry: stop the current channel, open the file as an MP3 stream or a
// module, note its length and start tick, and write the title line.
#include "app/Form1.h"
#include "audio/AudioEngine.h"
#include "audio/Bass.h"
#include "navigation/ListItems.h"
#include "player/TrackAhead.h"
#include "player/TrackFacts.h"
#include "state/MagazineState.h"
#include "system/Platform.h"

namespace qw {

namespace {

constexpr DWORD kModuleFlags = BASS_MUSIC_RAMP | BASS_MUSIC_CALCLEN | BASS_MUSIC_NONINTER;

// A name whose last three characters are "mp3" plays as a stream, every other as a module.
bool PlaysAsStream(const std::string& path) {
    return EndsWithCaseBlind(path, "mp3");
}

} // namespace

bool OpenTrackAhead(const std::string& path) {
    const bool module = !PlaysAsStream(path);
    audio::AudioEngine::Instance().OpenAhead(module, path, kModuleFlags);
    return module;
}

void TForm1::PlayTrack(int index) {
    MagazineState& m = Magazine;
    // An empty playlist has no entry to start; the title line stays as it is.
    if (m.MusicCount == 0)
        return;
    if (m.IsStream)
        BASS_ChannelStop(m.StreamHandle);
    else
        BASS_ChannelStop(m.MusicHandle);

    const std::string& path = m.MusicItems[size_t(index)].Path;
    const std::string& category = m.MusicItems[size_t(m.CurrentTrack)].Category;
    // The title line shows control characters of the category and title as "?", as the file
    // list does: a line break would give it a second line, over the player buttons.
    if (PlaysAsStream(path)) {
        m.IsStream = true;
        m.StreamHandle = BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
        BASS_ChannelPlay(m.StreamHandle, true);
        m.TrackLengthMs = player::TruncatedMilliseconds(
            BASS_ChannelBytes2Seconds(m.StreamHandle, BASS_StreamGetLength(m.StreamHandle)));
        // ID3v1 text is Windows-1252; the label draws UTF-8.
        std::string title = player::Windows1252ToUtf8(
            player::Id3v1Title(BASS_StreamGetTags(m.StreamHandle, BASS_TAG_ID3)));
        Label3->SetCaption(CaptionLine(category + " - " + title));
    } else {
        m.IsStream = false;
        m.MusicHandle = BASS_MusicLoad(false, path.c_str(), 0, 0, kModuleFlags, 0);
        BASS_ChannelPlay(m.MusicHandle, true);
        QWORD lengthBytes = BASS_MusicGetLength(m.MusicHandle, true);
        m.TrackLengthMs =
            player::TruncatedMilliseconds(BASS_ChannelBytes2Seconds(m.MusicHandle, lengthBytes));
        const char* name = BASS_MusicGetName(m.MusicHandle);
        Label3->SetCaption(
            CaptionLine(category + " - " + player::ShownModuleTitle(name ? name : "")));
    }

    // Taken once the track runs and its facts are read.
    m.TrackStartTick = GetTickCount();
    SilenceCountedMs = 0; // a new channel: none of its silence counted yet
    // The label has sized itself to the new text; centre it on x = 524.
    Label3->SetLeft(524 - Label3->Width() / 2);

    // A start asked for by the reader begins a new round; one that plays ends any round.
    if (!AdvancingByItself)
        FailedStartsInARow = 0;
    DWORD handle = m.IsStream ? m.StreamHandle : m.MusicHandle;
    FailedStartsInARow = handle != 0 && m.TrackLengthMs != 0 ? 0 : FailedStartsInARow + 1;
}

} // namespace qw
