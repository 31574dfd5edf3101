// SPDX-License-Identifier: GPL-2.0-or-later
// The device renders on its own thread, fed by the decoding thread alone, while the program's
// thread plays, pauses, stops, restarts and loads channels (loading gives back stopped channels'
// decoders while the device may be mixing them). Nothing may fault, every state read back must be
// one the calls allow, and a restart afterwards must sound exactly like the first start. Under the
// sanitizers this is where a race or a channel freed under the device would show.
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/Bass.h"
#include "audio/TestHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qw::audio::testing {
namespace {

constexpr DWORD kMagazineFlags = BASS_MUSIC_RAMP | BASS_MUSIC_CALCLEN | BASS_MUSIC_NONINTER;

TEST(DeviceThread, RendersWhileTheApiChangesChannels) {
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    // Two and a half minutes long: it cannot reach its end during the test, however fast the
    // device goes.
    std::vector<uint8_t> mod = MakeMod({.title = "t", .rows = 64, .speed = 31, .tempoBpm = 32});
    HMUSIC music = BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), kMagazineFlags, 0);
    std::string mp3 = FixturePath("tone_44k_stereo_tag.mp3");
    HSTREAM stream = BASS_StreamCreateFile(0, mp3.c_str(), 0, 0, 0);
    ASSERT_NE(music, 0u);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(music, 1));
    std::vector<int16_t> reference = platform->Pull(4096);
    ASSERT_TRUE(BASS_ChannelStop(music));

    AudioSource* device = platform->Source();
    ASSERT_NE(device, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> renders{0};
    std::thread deviceThread([&] {
        std::vector<int16_t> buffer(512 * 2);
        while (!stop.load()) {
            device->Render(buffer.data(), 512);
            ++renders;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    std::vector<HSTREAM> loaded;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(BASS_ChannelPlay(music, round % 2));
        EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_PLAYING);
        BASS_ChannelPlay(stream, round % 3 == 0);
        if (BASS_ChannelPause(stream)) {
            DWORD state = BASS_ChannelIsActive(stream);
            EXPECT_TRUE(state == BASS_ACTIVE_PAUSED || state == BASS_ACTIVE_STOPPED) << state;
        }
        BASS_ChannelPlay(stream, 0);
        if (round % 10 == 0) {
            // Loading parks every stopped channel from a file: its decoder goes while the device
            // may be in the middle of mixing it.
            BASS_ChannelStop(stream);
            HSTREAM next = BASS_StreamCreateFile(0, mp3.c_str(), 0, 0, 0);
            ASSERT_NE(next, 0u);
            loaded.push_back(stream);
            stream = next;
            BASS_ChannelPlay(stream, 1);
        }
        ASSERT_TRUE(BASS_ChannelStop(music));
        EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_STOPPED);
        std::this_thread::sleep_for(std::chrono::microseconds(round % 7 * 50));
    }
    // A parked channel plays again, read from its file once more.
    ASSERT_TRUE(BASS_ChannelPlay(loaded.front(), 1));
    EXPECT_EQ(BASS_ChannelIsActive(loaded.front()), BASS_ACTIVE_PLAYING);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    deviceThread.join();
    EXPECT_GT(renders.load(), 0);

    for (DWORD channel : {DWORD(stream), DWORD(loaded.front())})
        BASS_ChannelStop(channel);
    ASSERT_TRUE(BASS_ChannelPlay(music, 1));
    EXPECT_EQ(platform->Pull(4096), reference) << "restart after it all sounds like the first";
}

} // namespace
} // namespace qw::audio::testing
