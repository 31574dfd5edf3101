// SPDX-License-Identifier: GPL-2.0-or-later
// A track opened ahead of its load: taken only by a load of the same, unchanged file.
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/AudioEngine.h"
#include "audio/Bass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace qw::audio::testing {
namespace {

constexpr DWORD kFlags = BASS_MUSIC_RAMP | BASS_MUSIC_CALCLEN | BASS_MUSIC_NONINTER;

AudioEngine& Engine() {
    return AudioEngine::Instance();
}

TEST(OpenAhead, TheSameUnchangedFileIsTakenAndAnyOtherLoadOpensItsOwn) {
    ScopedPlatform platform;
    ScratchDir dir;
    const std::string first = dir.Path("first.mod"), second = dir.Path("second.mod");
    WriteFile(first, MakeMod({.title = "opened ahead", .rows = 8}));
    WriteFile(second, MakeMod({.title = "the other one", .rows = 8}));
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));

    struct Case {
        const char* what;
        std::function<void()> between; // after the ahead open, before the load
        std::string load;
        DWORD flags;
        const char* title;
        bool taken;
    };
    const Case cases[] = {
        {"same file", [] {}, first, kFlags, "opened ahead", true},
        {"rewritten since", [&] { WriteFile(first, MakeMod({.title = "rewritten", .rows = 8})); },
         first, kFlags, "rewritten", false},
        {"another file", [] {}, second, kFlags, "the other one", false},
        {"other flags", [] {}, first, BASS_MUSIC_CALCLEN, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(first, MakeMod({.title = "opened ahead", .rows = 8}));
        // A new stamp for the rewrite, whatever the file system's time resolution.
        std::filesystem::last_write_time(first, std::filesystem::file_time_type::clock::now() -
                                                    std::chrono::hours(1));
        std::thread([&] { Engine().OpenAhead(true, first, kFlags); }).join();
        c.between();
        const uint64_t before = Engine().AheadTakenForTesting();
        HMUSIC music = BASS_MusicLoad(0, c.load.c_str(), 0, 0, c.flags, 0);
        ASSERT_NE(music, 0u);
        if (c.title) {
            EXPECT_STREQ(BASS_MusicGetName(music), c.title);
        }
        EXPECT_EQ(Engine().AheadTakenForTesting() - before, c.taken ? 1u : 0u);
        // Whatever the load did, nothing opened ahead is left for a later one.
        HMUSIC again = BASS_MusicLoad(0, first.c_str(), 0, 0, kFlags, 0);
        ASSERT_NE(again, 0u);
        EXPECT_EQ(Engine().AheadTakenForTesting() - before, c.taken ? 1u : 0u);
    }
    BASS_Free();
}

TEST(OpenAhead, StreamsAreTakenAndAFailedOpenFailsAgainAtTheLoad) {
    ScopedPlatform platform;
    ScratchDir dir;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));

    const std::string mp3 = FixturePath("tone_44k_stereo_tag.mp3");
    Engine().OpenAhead(false, mp3, kFlags);
    uint64_t before = Engine().AheadTakenForTesting();
    HSTREAM stream = BASS_StreamCreateFile(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(Engine().AheadTakenForTesting() - before, 1u);
    EXPECT_GT(BASS_StreamGetLength(stream), 0u);
    EXPECT_NE(BASS_StreamGetTags(stream, BASS_TAG_ID3), nullptr);

    // Junk that no module format begins like: the load reports the failure it always does.
    const std::string junk = dir.Path("junk.mod");
    WriteFile(junk, std::vector<uint8_t>(4096, 0x5A));
    ASSERT_EQ(BASS_MusicLoad(0, junk.c_str(), 0, 0, kFlags, 0), 0u);
    Engine().OpenAhead(true, junk, kFlags);
    before = Engine().AheadTakenForTesting();
    EXPECT_EQ(BASS_MusicLoad(0, junk.c_str(), 0, 0, kFlags, 0), 0u);
    EXPECT_EQ(Engine().AheadTakenForTesting(), before);
    BASS_Free();
}

// The module opened ahead has its render settings applied on a thread of its own after its facts
// are known: what it plays must still be what a module loaded at the call plays.
TEST(OpenAhead, AModuleOpenedAheadSoundsAsOneLoadedAtTheCall) {
    ScopedPlatform platform;
    ScratchDir dir;
    const std::string path = dir.Path("ahead.mod");
    WriteFile(path, MakeMod({.title = "settled", .rows = 32}));
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    auto heard = [&](DWORD flags, bool ahead) {
        const uint64_t before = Engine().AheadTakenForTesting();
        if (ahead)
            std::thread([&] { Engine().OpenAhead(true, path, flags); }).join();
        HMUSIC music = BASS_MusicLoad(0, path.c_str(), 0, 0, flags, 0);
        EXPECT_EQ(Engine().AheadTakenForTesting() - before, ahead ? 1u : 0u);
        EXPECT_STREQ(BASS_MusicGetName(music), "settled");
        EXPECT_TRUE(BASS_ChannelPlay(music, 1));
        std::vector<int16_t> samples = platform->Pull(9000);
        BASS_ChannelStop(music);
        return samples;
    };
    const std::vector<int16_t> atTheCall = heard(kFlags, false);
    ASSERT_TRUE(std::any_of(atTheCall.begin(), atTheCall.end(), [](int16_t v) { return v != 0; }));
    EXPECT_EQ(heard(kFlags, true), atTheCall);
    // Interpolated, the same notes sound otherwise: the settings opened ahead do matter.
    EXPECT_NE(heard(kFlags & ~DWORD(BASS_MUSIC_NONINTER), true), atTheCall);
    BASS_Free();
}

} // namespace
} // namespace qw::audio::testing
