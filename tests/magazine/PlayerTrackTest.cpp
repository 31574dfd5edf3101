// SPDX-License-Identifier: GPL-2.0-or-later
// Starting a track: which loader a file goes to, the length kept for the end-of-track watch, and
// the title line, on the real main window with tiny modules and MP3s made by the test.
#include "support/MagazineFixture.h"
#include "support/ModuleFiles.h"

#include "audio/AudioEngine.h"
#include "audio/Bass.h"
#include "player/TrackFacts.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <thread>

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

// Modules with a title and nothing else (one empty pattern), as each tracker writes them. The
// tracker decides which charset libopenmpt reads the title in: the DOS trackers' code page 437,
// the Amiga's Latin-1 for MOD, Windows-1252 for OpenMPT.
enum class Tracker { Original, OpenMpt };

void Put16(std::string& s, size_t at, unsigned v) {
    s[at] = char(v);
    s[at + 1] = char(v >> 8);
}

void PutText(std::string& s, size_t at, const std::string& text, size_t width) {
    std::copy_n(text.begin(), std::min(text.size(), width), s.begin() + long(at));
}

std::string MakeS3m(const std::string& title, Tracker tracker) {
    std::string s(0x70 + 2 + 64, '\0'); // header, orders, pointers; one empty pattern at 0x70
    PutText(s, 0, title, 28);
    s[0x1C] = 0x1A;
    s[0x1D] = 16;
    Put16(s, 0x20, 2); // orders
    Put16(s, 0x24, 1); // patterns
    Put16(s, 0x28, tracker == Tracker::OpenMpt ? 0x5128 : 0x1320);
    Put16(s, 0x2A, 2);
    PutText(s, 0x2C, "SCRM", 4);
    s[0x30] = 64;         // global volume
    s[0x31] = 6;          // speed
    s[0x32] = 125;        // tempo
    s[0x33] = char(0xB0); // master volume, stereo
    s[0x34] = 16;         // click removal
    for (int c = 0; c < 32; ++c)
        s[0x40 + size_t(c)] = char(c < 4 ? c : 0xFF);
    s[0x61] = char(0xFF); // order 0 plays pattern 0, then the end
    Put16(s, 0x62, 0x70 / 16);
    Put16(s, 0x70, 2 + 64); // 64 rows, each only its end byte
    return s;
}

std::string MakeIt(const std::string& title, Tracker tracker) {
    std::string s(0xC0 + 2 + 4, '\0'); // header, two orders, one pattern offset
    PutText(s, 0, "IMPM", 4);
    PutText(s, 4, title, 26);
    Put16(s, 0x1E, 0x1004);
    Put16(s, 0x20, 2); // orders
    Put16(s, 0x26, 1); // patterns; offset 0 is an empty 64-row pattern
    Put16(s, 0x28, tracker == Tracker::OpenMpt ? 0x5128 : 0x0214);
    Put16(s, 0x2A, 0x0200);
    Put16(s, 0x2C, 9); // stereo, linear slides
    s[0x30] = char(128);
    s[0x31] = 48;
    s[0x32] = 6;
    s[0x33] = 125;
    s[0x34] = char(128);
    for (size_t c = 0; c < 64; ++c) {
        s[0x40 + c] = 32;
        s[0x80 + c] = 64;
    }
    s[0xC1] = char(255);
    return s;
}

std::string MakeXm(const std::string& title, Tracker tracker) {
    std::string s(60 + 276 + 9, '\0'); // header, order table, one empty pattern
    PutText(s, 0, "Extended Module: ", 17);
    PutText(s, 17, title, 20);
    s[37] = 0x1A;
    PutText(s, 38, tracker == Tracker::OpenMpt ? "OpenMPT 1.28.01.00" : "FastTracker v2.00", 20);
    Put16(s, 58, 0x0104);
    s[60] = char(276 & 0xFF);
    s[61] = char(276 >> 8);
    Put16(s, 64, 1); // orders
    Put16(s, 68, 2); // channels
    Put16(s, 70, 1); // patterns
    Put16(s, 74, 1); // linear frequencies
    Put16(s, 76, 6);
    Put16(s, 78, 125);
    s[336] = 9;        // pattern header size
    Put16(s, 341, 64); // rows; no packed data
    return s;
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

TEST_F(PlayerTrackTest, StartUpTakesTheFirstTrackOpenedAheadWhateverItDraws) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/chip/a.mod", MakeModule("A", 1000));
    dir.Write("MAG/MUSIC/chip/b.mod", MakeModule("B", 1000));
    dir.Write("MAG/MUSIC/Ember/c.mp3", ReadFixture("tone_44k_mono.mp3"));
    dir.Write("MAG/MUSIC/zeta/d.xm.mod", MakeModule("D", 1000));
    std::set<int> drawn;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        SetProgramFolder(dir.Path());
        SetStartupSeed(seed);
        const uint64_t before = audio::AudioEngine::Instance().AheadTakenForTesting();
        // On a thread of its own, as program entry runs it (it may lower its thread's priority).
        std::thread([] { OpenFirstTrackAhead(); }).join();
        Start(seed);
        ASSERT_EQ(session.TopDialog(), nullptr);
        EXPECT_EQ(audio::AudioEngine::Instance().AheadTakenForTesting() - before, 1u);
        drawn.insert(State().CurrentTrack);
        hp.Join(true);
    }
    // The draws went to streams and modules alike.
    EXPECT_GE(drawn.size(), 3u);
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
        // The field is Windows-1252 text, as taggers write it; the label draws UTF-8.
        {"cafe.mp3", mono + Id3v1("Caf\xe9 Ol\xe9"), "Songs - Caf\u00e9 Ol\u00e9", 250},
        {"euro.mp3",
         mono + Id3v1("5 \x80 or \xa3"
                      "4"),
         "Songs - 5 \u20ac or \u00a34", 250},
        {"quotes.mp3", mono + Id3v1("\x93Smart\x94 \x91quotes\x92 \x85"),
         "Songs - \u201cSmart\u201d \u2018quotes\u2019 \u2026", 250},
        // The five bytes Windows-1252 leaves undefined show as control characters do.
        {"undefined.mp3",
         mono + Id3v1("a\x81"
                      "b\x8d"
                      "c\x8f"
                      "d\x90"
                      "e\x9d"
                      "f\tg"),
         "Songs - a?b?c?d?e?f?g", 250},
        // All 30 characters of the field, none of them ASCII letters alone.
        {"full1252.mp3",
         mono + Id3v1("\xc9t\xe9 \x96 \x84Na\xefve\x93 \xdc"
                      "ber \xc6sop \xbd\xbe\xff!\xbf\xa9"),
         "Songs - \u00c9t\u00e9 \u2013 \u201eNa\u00efve\u201c \u00dc"
         "ber \u00c6sop \u00bd\u00be\u00ff!\u00bf\u00a9",
         250},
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

// Long mixes play from the file: a two-hour one at its exact length, and one larger than any
// file the player used to read whole (sparse, so it costs no disk) with its title.
TEST_F(PlayerTrackTest, LongMixesPlayWithTheirLengthAndTitle) {
    WriteInfoPage();
    const std::string second = ReadFixture("tone_8k_8kbps_untagged.mp3"); // 1.152 s
    std::string mix;
    for (int i = 0; i < 6250; ++i)
        mix += second;
    dir.Write("MAG/MUSIC/Mixes/a.mp3", mix + Id3v1("Two Hour Mix"));
    const std::string huge = dir.Write("MAG/MUSIC/Mixes/b.mp3", mix);
    std::filesystem::resize_file(huge, 600ull * 1024 * 1024);
    std::ofstream(huge, std::ios::binary | std::ios::app) << second << Id3v1("Six Hundred MB");
    Start();
    ASSERT_EQ(State().MusicCount, 2);
    for (int step = 0; step < 2; ++step) {
        if (step > 0)
            ClickButton(Form().Image14);
        SCOPED_TRACE(Current().Path);
        EXPECT_NE(State().StreamHandle, 0u);
        if (FileName(Current().Path) == "a.mp3") {
            EXPECT_EQ(State().TrackLengthMs, 7200000u);
            ExpectCentredTitle("Mixes - Two Hour Mix");
        } else {
            EXPECT_GT(State().TrackLengthMs, 7200000u);
            ExpectCentredTitle("Mixes - Six Hundred MB");
        }
    }
}

TEST_F(PlayerTrackTest, ModuleTitlesShowInTheCharsetTheirTrackerWrote) {
    WriteInfoPage();
    struct Case {
        const char* file;
        std::string bytes;
        const char* caption;
    };
    const Case cases[] = {
        {"amiga.mod", MakeModule("Caf\xe9 Ol\xe9", 1000), "Mods - Caf\u00e9 Ol\u00e9"},
        // The Amiga's charset has nothing at 0x80 to 0x9F.
        {"hole.mod", MakeModule("Hole \x81", 1000), "Mods - Hole ?"},
        {"st3.s3m", MakeS3m("Caf\x82 Ol\x82 \xe1", Tracker::Original),
         "Mods - Caf\u00e9 Ol\u00e9 \u00df"},
        {"ft2.xm", MakeXm("Caf\x82 Ol\x82 \x9c", Tracker::Original),
         "Mods - Caf\u00e9 Ol\u00e9 \u00a3"},
        {"it2.it", MakeIt("Caf\x82 Ol\x82 \x94", Tracker::Original),
         "Mods - Caf\u00e9 Ol\u00e9 \u00f6"},
        {"mpt.s3m",
         MakeS3m("\x93"
                 "Caf\xe9\x94 \x80",
                 Tracker::OpenMpt),
         "Mods - \u201cCaf\u00e9\u201d \u20ac"},
        {"mpt.xm", MakeXm("\x91Ol\xe9\x92 \x81", Tracker::OpenMpt),
         "Mods - \u2018Ol\u00e9\u2019 ?"},
        {"mpt.it", MakeIt("Na\xefve \x9d\x96 tab\there", Tracker::OpenMpt),
         "Mods - Na\u00efve ?\u2013 tab?here"},
    };
    std::map<std::string, const Case*> byName;
    for (const Case& c : cases) {
        dir.Write(std::string("MAG/MUSIC/Mods/") + c.file, c.bytes);
        byName[c.file] = &c;
    }
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr);
    ASSERT_EQ(State().MusicCount, int(std::size(cases)));
    for (size_t step = 0; step < std::size(cases); ++step) {
        if (step > 0)
            ClickButton(Form().Image14);
        std::string name = FileName(Current().Path);
        SCOPED_TRACE(name);
        ASSERT_TRUE(byName.count(name));
        EXPECT_NE(State().MusicHandle, 0u);
        ExpectCentredTitle(byName[name]->caption);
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

// Every byte as ICU's Windows-1252 converter reads it; the five it leaves undefined (which ICU
// passes through as C1 control characters) show as "?".
TEST(TitleText, Windows1252ReadsAsIcuReadsIt) {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1252", &error);
    ASSERT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        char in = char(byte);
        char32_t expected = 0;
        UChar unit[2] = {};
        error = U_ZERO_ERROR;
        ASSERT_EQ(ucnv_toUChars(converter, unit, 2, &in, 1, &error), 1);
        expected = unit[0] >= 0x80 && unit[0] < 0xA0 ? U'?' : char32_t(unit[0]);
        std::string utf8 = player::Windows1252ToUtf8(std::string(1, in));
        // Back to one code point.
        UChar back[4] = {};
        error = U_ZERO_ERROR;
        UConverter* decoder = ucnv_open("UTF-8", &error);
        int32_t units = ucnv_toUChars(decoder, back, 4, utf8.data(), int32_t(utf8.size()), &error);
        ucnv_close(decoder);
        ASSERT_EQ(units, 1) << utf8;
        EXPECT_EQ(char32_t(back[0]), expected);
    }
    ucnv_close(converter);
    EXPECT_EQ(player::Windows1252ToUtf8("Caf\xe9 Ol\xe9"), "Caf\u00e9 Ol\u00e9");
}

TEST(TitleText, ModuleTitlesKeepWhatDrawsAndMarkTheRest) {
    const struct {
        std::string in;
        std::string shown;
    } cases[] = {
        {"Caf\u00e9 \u0398 \u2302 \u00ff", "Caf\u00e9 \u0398 \u2302 \u00ff"}, // kept
        {"\U0001F3B5 note", "\U0001F3B5 note"},                               // 4 bytes
        {"c1 \u0081 \u009d end", "c1 ? ? end"},                               // C1 controls
        {"mark \ufffd", "mark ?"},                                            // no character
        {"tab\there", "tab\there"}, // the title line replaces it, with the category's
        {"bad \xff\xfe", "bad ??"},
        {"cut \xe2\x82", "cut ??"},
        {"overlong \xc0\xaf", "overlong ??"},
        {"surrogate \xed\xa0\x80", "surrogate ???"},
        {"stray \x80x", "stray ?x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::ShownModuleTitle(c.in), c.shown) << c.in;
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
