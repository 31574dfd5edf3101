// SPDX-License-Identifier: GPL-2.0-or-later
// Render() runs on the sound device's thread, where an allocation can stall on the allocator's
// lock. This counts every operator new made inside Render while channels of each kind play, are
// paused, resumed, restarted, reach their end and are drained fast enough for Render to wake the
// decoding thread. (Decoding happens elsewhere, and does allocate now and then: libopenmpt does
// at a song's end and for some effects.)
#include "ModuleFixtures.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/Bass.h"
#include "audio/TestHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
thread_local bool t_counting = false;
std::atomic<long> g_allocations{0};
} // namespace

// Every plain form is replaced, so that nothing allocated by another operator new (a sanitizer's,
// say) is ever released by ours. They pair malloc with free on purpose, which GCC cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (t_counting)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace qw::audio::testing {
namespace {

TEST(Render, NeverAllocates) {
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    std::vector<uint8_t> mod = MakeMod({.title = "m", .rows = 32});
    std::vector<uint8_t> xm = MakeXm({.title = "x", .rows = 16});
    std::vector<DWORD> channels = {
        BASS_MusicLoad(1, mod.data(), 0, DWORD(mod.size()), 0x18200, 0),
        BASS_MusicLoad(1, xm.data(), 0, DWORD(xm.size()), 0x8000, 0),
        BASS_StreamCreateFile(0, FixturePath("tone_44k_stereo_tag.mp3").c_str(), 0, 0, 0),
        BASS_StreamCreateFile(0, FixturePath("tone_22k_mono.mp3").c_str(), 0, 0, 0),
        BASS_StreamCreateFile(0, FixturePath("tone_11k_mono.mp3").c_str(), 0, 0, 0),
    };
    for (DWORD channel : channels) {
        ASSERT_NE(channel, 0u);
        BASS_ChannelPlay(channel, 1);
    }
    std::vector<int16_t> buffer(4096 * 2);
    auto pull = [&](size_t frames) {
        for (size_t done = 0; done < frames; done += 4096) {
            FillDecodeAheadForTesting();
            t_counting = true;
            platform->Source()->Render(buffer.data(), std::min<size_t>(4096, frames - done));
            t_counting = false;
        }
    };
    g_allocations = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i)
            pull(441); // 10 ms buffers, as a device asks
        BASS_ChannelPause(channels[round]);
        pull(4410);
        BASS_ChannelPlay(channels[round], 0);
        pull(4410);
        BASS_ChannelPlay(channels[4 - round], 1);
        pull(44100 * 2); // long enough for every channel to reach its end
    }
    // Taken faster than the decoding thread expects, a queue falls below half and Render wakes
    // that thread itself.
    std::vector<uint8_t> longMod = MakeMod({.title = "l", .rows = 64, .speed = 31, .tempoBpm = 32});
    DWORD slowDrained = BASS_MusicLoad(1, longMod.data(), 0, DWORD(longMod.size()), 0x18200, 0);
    ASSERT_TRUE(BASS_ChannelPlay(slowDrained, 1));
    FillDecodeAheadForTesting();
    t_counting = true;
    for (int i = 0; i < 7; ++i)
        platform->Source()->Render(buffer.data(), 4096);
    t_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);

    // The count itself works: an allocation on the counted thread is seen.
    t_counting = true;
    auto probe = std::make_unique<std::vector<int>>(16);
    t_counting = false;
    EXPECT_EQ(g_allocations.load(), 2); // the vector and its elements
}

} // namespace
} // namespace qw::audio::testing
