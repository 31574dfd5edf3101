// Starting a track: which loader a file goes to, the length kept for the end-of-track watch, and
// the title line, on the real main window with tiny modules and MP3s made by the test.
#include "support/MagazineFixture.h"
#include "support/ModuleFiles.h"

#include "audio/Bass.h"
#include "player/TrackFacts.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

using namespace qw;
using namespace qw::testing;

namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QW_SOURCE_DIR) + "/tests/audio/fixtures/" + name,
                     std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.empty())
        ADD_FAILURE() << "missing fixture " << name;
    return bytes;
}

// A 128-byte ID3v1 block: "TAG", then `fields` (title first), the rest `fill`.
std::string Id3v1(const std::string& fields, char fill = '\0') {
    std::string tag = "TAG" + fields;
    tag.resize(128, fill);
    return tag;
}

std::string FileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

class PlayerTrackTest : public MagazineFixture {
protected:
    const TMusicItem& Current() { return State().MusicItems[size_t(State().CurrentTrack)]; }
    void ExpectCentredTitle(const std::string& caption) {
        TLabel& title = *Form().Label3;
        EXPECT_EQ(title.Caption(), caption);
        EXPECT_GT(title.Width(), 0);
        EXPECT_EQ(title.Left(), 524 - title.Width() / 2) << caption;
    }
    DWORD ActiveState(DWORD handle) {
        DWORD state = 0xFFFF;
        OnProgram([&] { state = BASS_ChannelIsActive(handle); });
        return state;
    }
};

TEST_F(PlayerTrackTest, FirstTrackIsHeardAndTitledAfterStartUp) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/chip/tune.mod", MakeModule("Chip Tune", 2000));
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr);
    const MagazineState& m = State();
    ASSERT_EQ(m.MusicCount, 1);
    EXPECT_FALSE(m.IsStream);
    EXPECT_NE(m.MusicHandle, 0u);
    EXPECT_EQ(m.TrackLengthMs, 2000u);
    EXPECT_EQ(m.TrackStartTick, hp.TickCount());
    ExpectCentredTitle("chip - Chip Tune");

    size_t before = hp.CapturedAudio().size();
    audio::FillDecodeAheadForTesting();
    hp.Advance(500);
    std::vector<int16_t> heard = hp.CapturedAudio();
    EXPECT_TRUE(
        std::any_of(heard.begin() + long(before), heard.end(), [](int16_t s) { return s != 0; }));
}

TEST_F(PlayerTrackTest, Mp3TitleComesFromTheTagsTitleField) {
    WriteInfoPage();
    const std::string mono = ReadFixture("tone_44k_mono.mp3"); // 0.25 s, no tag
    const std::string tagged = ReadFixture("tone_44k_stereo_tag.mp3");
    const std::string retagged = tagged.substr(0, tagged.size() - 128); // 0.5 s, tag replaced
    struct Case {
        const char* file;
        std::string bytes;
        const char* caption;
        uint32_t lengthMs;
    };
    const Case cases[] = {
        {"full.mp3", ReadFixture("tone_32k_stereo_title30.mp3"),
         "Songs - ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 500},
        {"nuls.mp3", mono + Id3v1("Intro"), "Songs - Intro", 250},
        {"blanks.mp3", retagged + Id3v1("Intro" + std::string(25, ' ')), "Songs - Intro", 500},
        {"none.mp3", mono, "Songs - ", 250},
        // The text ends at the first NUL even with letters after it.
        {"cut.mp3", mono + Id3v1(std::string("In\0tro  xyz", 11)), "Songs - In", 250},
        // Blanks inside and in front stay; the artist field after the title is not shown.
        {"inner.mp3", mono + Id3v1("  Two  words" + std::string(18, ' ') + "Artist"),
         "Songs -   Two  words", 250},
        // No NUL anywhere in the block: still only the 30 title characters.
        {"dense.mp3", mono + Id3v1("123456789012345678901234567890", 'z'),
         "Songs - 123456789012345678901234567890", 250},
        {"blank.mp3", mono + Id3v1(std::string(30, ' ')), "Songs - ", 250},
    };
    std::map<std::string, const Case*> byName;
    for (const Case& c : cases) {
        dir.Write(std::string("MAG/MUSIC/Songs/") + c.file, c.bytes);
        byName[c.file] = &c;
    }
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr);
    ASSERT_EQ(State().MusicCount, int(std::size(cases)));
    // Start-up played one entry; Next plays each of them in turn.
    for (size_t step = 0; step <= std::size(cases); ++step) {
        if (step > 0)
            ClickButton(Form().Image14);
        std::string name = FileName(Current().Path);
        SCOPED_TRACE(name);
        ASSERT_TRUE(byName.count(name));
        const Case& c = *byName[name];
        EXPECT_TRUE(State().IsStream);
        EXPECT_EQ(State().TrackLengthMs, c.lengthMs);
        ExpectCentredTitle(c.caption);
    }
}

TEST_F(PlayerTrackTest, LastThreeCharactersTellAStreamFromAModule) {
    WriteInfoPage();
    const std::string mp3 = ReadFixture("tone_44k_mono.mp3");
    // Each file holds the kind it should be opened as, so the wrong loader gets handle 0.
    const std::map<std::string, bool> isStream = {
        {"a.mp3", true},  {"B.MP3", true},  {"c.Mp3", true},  {"g_mp3", true},
        {"d.mp2", false}, {"e.wav", false}, {"f.mod", false},
    };
    for (const auto& [name, stream] : isStream)
        dir.Write("MAG/MUSIC/kinds/" + name, stream ? mp3 : MakeModule(name, 1000));
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr);
    ASSERT_EQ(State().MusicCount, 7);
    for (size_t step = 0; step < isStream.size(); ++step) {
        const MagazineState& m = State();
        DWORD oldStream = m.StreamHandle;
        DWORD oldMusic = m.MusicHandle;
        DWORD oldCurrent = m.IsStream ? oldStream : oldMusic;
        ClickButton(Form().Image14);
        std::string name = FileName(Current().Path);
        SCOPED_TRACE(name);
        bool expectStream = isStream.at(name);
        EXPECT_EQ(m.IsStream, expectStream);
        if (expectStream) {
            EXPECT_NE(m.StreamHandle, 0u);
            EXPECT_NE(m.StreamHandle, oldStream);
            EXPECT_EQ(m.MusicHandle, oldMusic);
            EXPECT_EQ(m.TrackLengthMs, 250u);
            ExpectCentredTitle("kinds - ");
        } else {
            EXPECT_NE(m.MusicHandle, 0u);
            EXPECT_NE(m.MusicHandle, oldMusic);
            EXPECT_EQ(m.StreamHandle, oldStream);
            EXPECT_EQ(m.TrackLengthMs, 1000u);
            ExpectCentredTitle("kinds - " + name);
        }
        EXPECT_EQ(ActiveState(m.IsStream ? m.StreamHandle : m.MusicHandle), BASS_ACTIVE_PLAYING);
        EXPECT_EQ(ActiveState(oldCurrent), BASS_ACTIVE_STOPPED) << "the last track was stopped";
    }
}

TEST_F(PlayerTrackTest, EmptyPlaylistStartsNothingAndLeavesTheTitleLine) {
    WriteInfoPage();
    dir.MakeDir("MAG/MUSIC/empty");
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr);
    ASSERT_EQ(State().MusicCount, 0);
    // Still at its place in the layout: nothing has centred it.
    const std::string caption = Form().Label3->Caption();
    EXPECT_EQ(Form().Label3->Left(), 392);
    for (TImage* button : {Form().Image14, Form().Image10, Form().Image11, Form().Image12,
                           Form().Image13, Form().Image14})
        ClickButton(button);
    hp.Advance(1000);
    EXPECT_EQ(session.TopDialog(), nullptr);
    EXPECT_EQ(State().CurrentTrack, 0);
    EXPECT_EQ(State().MusicHandle, 0u);
    EXPECT_EQ(State().StreamHandle, 0u);
    EXPECT_EQ(Form().Label3->Caption(), caption);
    EXPECT_EQ(Form().Label3->Left(), 392);
}

TEST(TrackLength, IsTruncatedAndKeptAsItsLow32Bits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float seconds;
        uint32_t ms;
    } cases[] = {
        {0.1239f, 123},          // truncated, not rounded
        {10.0f, 10000},          // exact seconds stay exact
        {0.0f, 0},               // an unplayable track: handle 0 converts to 0 s
        {-0.0015f, 0xFFFFFFFFu}, // -1.5 ms truncates to -1, which wraps
        {-1.0f, 0xFFFFFFFFu - 999},
        {5.0e6f, 705032704u}, // 5e9 ms wraps modulo 2^32
        {nan, 0},
        {inf, 0},
        {-inf, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::TruncatedMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(Id3v1Title, NeverReadsPastTheBlock) {
    // Exactly 128 bytes on the heap, none NUL: a read past them is a sanitiser error.
    std::vector<char> block(128, 'x');
    std::copy_n("TAG", 3, block.begin());
    EXPECT_EQ(player::Id3v1Title(block.data()), std::string(30, 'x'));
    EXPECT_EQ(player::Id3v1Title(nullptr), "");
    EXPECT_EQ(player::Id3v1Title("TA"), "") << "text shorter than the mark";
}

} // namespace
