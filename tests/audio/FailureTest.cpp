// SPDX-License-Identifier: GPL-2.0-or-later
// The failure values: handle 0, unknown handles and files that cannot be played give 0, "" or
// nullptr from every call, and never a fault.
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/Bass.h"
#include "audio/TestHooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qw::audio::testing {
namespace {

void ExpectEveryCallFails(DWORD handle) {
    EXPECT_EQ(BASS_MusicGetLength(handle, 1), 0u);
    EXPECT_EQ(BASS_MusicGetLength(handle, 0), 0u);
    ASSERT_NE(BASS_MusicGetName(handle), nullptr);
    EXPECT_STREQ(BASS_MusicGetName(handle), "");
    EXPECT_EQ(BASS_StreamGetLength(handle), 0u);
    EXPECT_EQ(BASS_StreamGetTags(handle, 0), nullptr);
    EXPECT_EQ(BASS_ChannelBytes2Seconds(handle, 176400), 0.0f);
    EXPECT_EQ(BASS_ChannelPlay(handle, 1), 0);
    EXPECT_EQ(BASS_ChannelPlay(handle, 0), 0);
    EXPECT_EQ(BASS_ChannelPause(handle), 0);
    EXPECT_EQ(BASS_ChannelStop(handle), 0);
    EXPECT_EQ(BASS_ChannelIsActive(handle), BASS_ACTIVE_STOPPED);
}

TEST(Failure, HandleZeroAndUnknownHandlesAreHarmless) {
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    std::vector<uint8_t> mod = MakeMod({.title = "real", .rows = 8});
    HMUSIC real = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), BASS_MUSIC_CALCLEN, 0);
    ASSERT_NE(real, 0u);
    for (DWORD handle : {DWORD(0), real + 1, DWORD(0xFFFFFFFF)}) {
        SCOPED_TRACE(handle);
        ExpectEveryCallFails(handle);
    }
    EXPECT_EQ(BASS_MusicLoad(0, nullptr, 0, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(0, nullptr, 0, 0, 0), 0u);
}

std::vector<uint8_t> PngLookalike() {
    // A PNG signature and chunk start, then incompressible bytes, where a careless decoder
    // would find plenty of false frame syncs.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 13,  10,  26,  10,
                                  0,    0,   0,   13,  'I', 'H', 'D', 'R'};
    std::mt19937 random(7);
    for (int i = 0; i < 30000; ++i)
        bytes.push_back(uint8_t(random()));
    return bytes;
}

TEST(Failure, UnplayableFilesGiveHandleZeroFromBothLoaders) {
    ScopedPlatform platform;
    ScratchDir dir;
    std::vector<uint8_t> mp3 = ReadWholeFile(FixturePath("tone_44k_stereo_tag.mp3"));
    std::vector<uint8_t> mod = MakeMod({.title = "cut", .rows = 8});
    WriteFile(dir.Path("empty.mp3"), {});
    WriteFile(dir.Path("picture.mp3"), PngLookalike());
    WriteFile(dir.Path("header-only.mp3"), std::vector<uint8_t>(mp3.begin(), mp3.begin() + 3));
    WriteFile(dir.Path("text.mod"), std::vector<uint8_t>(2000, 'a'));
    WriteFile(dir.Path("cut.mod"), std::vector<uint8_t>(mod.begin(), mod.begin() + 600));
    std::filesystem::create_directory(dir.Path("folder.mp3"));
    mkfifo(dir.Path("pipe.mp3").c_str(), 0600); // opening it to read must not block
    std::filesystem::create_symlink(dir.Path("gone"), dir.Path("dangling.mp3"));

    const char* names[] = {"missing.mp3",     "empty.mp3", "picture.mp3",
                           "header-only.mp3", "text.mod",  "cut.mod",
                           "folder.mp3",      "pipe.mp3",  "dangling.mp3"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string path = dir.Path(name);
        HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
        HMUSIC music = BASS_MusicLoad(0, path.c_str(), 0, 0, 0x18200, 0);
        EXPECT_EQ(stream, 0u);
        EXPECT_EQ(music, 0u);
        ExpectEveryCallFails(stream);
    }
    // A good file that cannot be read. Root reads it all the same, so it is only checked where
    // the permission holds.
    std::string locked = dir.Path("unreadable.mp3");
    WriteFile(locked, mp3);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (access(locked.c_str(), R_OK) != 0) {
        EXPECT_EQ(BASS_StreamCreateFile(0, locked.c_str(), 0, 0, 0), 0u);
        EXPECT_EQ(BASS_MusicLoad(0, locked.c_str(), 0, 0, 0x18200, 0), 0u);
    }
    // A range outside the file, and a module loader handed an MP3, fail too.
    std::string good = FixturePath("tone_44k_stereo_tag.mp3");
    EXPECT_EQ(BASS_StreamCreateFile(0, good.c_str(), mp3.size() + 1, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(0, good.c_str(), 10, mp3.size(), 0), 0u);
    EXPECT_EQ(BASS_MusicLoad(0, good.c_str(), 0, 0, 0x18200, 0), 0u);
    // Memory is copied whole, so it has a bound; the length alone is enough to refuse it.
    EXPECT_EQ(BASS_StreamCreateFile(1, mp3.data(), 0, 300ull * 1024 * 1024, 0), 0u);
}

// A truncated MP3 still plays what it holds; its length is what could be decoded.
TEST(Failure, TruncatedMp3PlaysWhatItHolds) {
    ScopedPlatform platform;
    ScratchDir dir;
    std::vector<uint8_t> mp3 = ReadWholeFile(FixturePath("tone_44k_stereo_tag.mp3"));
    mp3.resize(mp3.size() / 2);
    WriteFile(dir.Path("half.mp3"), mp3);
    HSTREAM stream = BASS_StreamCreateFile(0, dir.Path("half.mp3").c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    float seconds = BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream));
    EXPECT_GT(seconds, 0.1f);
    EXPECT_LT(seconds, 0.45f);
    EXPECT_EQ(BASS_StreamGetTags(stream, 0), nullptr) << "the tag went with the cut";
}

TEST(Version, ReportsTwoPointOneUnlessATestSaysOtherwise) {
    EXPECT_EQ(BASS_GetVersion(), 0x00010002u);
    SetReportedVersionForTesting(0x00020001u);
    EXPECT_EQ(BASS_GetVersion(), 0x00020001u);
    SetReportedVersionForTesting(std::nullopt);
    EXPECT_EQ(BASS_GetVersion(), 0x00010002u);
}

TEST(Init, OnlyTheDefaultOrNoSoundDeviceOpens) {
    {
        ScopedPlatform platform;
        EXPECT_EQ(BASS_Init(7, 44100, 0, nullptr, nullptr), 0);
        EXPECT_FALSE(platform->DeviceRunning());
        EXPECT_EQ(BASS_Init(0, 44100, 0, nullptr, nullptr), 1) << "no sound is always there";
        EXPECT_FALSE(platform->DeviceRunning());
    }
    {
        ScopedPlatform platform;
        SetCurrentPlatform(nullptr);
        EXPECT_EQ(BASS_Init(1, 44100, 0, nullptr, nullptr), 0) << "no platform, no device";
        SetCurrentPlatform(&*platform);
        EXPECT_EQ(BASS_Init(-1, 44100, 0, nullptr, nullptr), 1) << "a later try may succeed";
        EXPECT_TRUE(platform->DeviceRunning());
    }
}

} // namespace
} // namespace qw::audio::testing
