// SPDX-License-Identifier: GPL-2.0-or-later
// Files that once made the engine fault, leak or hang (most found by the fuzz targets), kept in
// fixtures/regressions/ and replayed through both loaders. Run under AddressSanitizer, a leak
// or overflow from any of them fails the run.
#include "TestFiles.h"
#include "TestPlatform.h"
#include "audio/Bass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qw::audio::testing {
namespace {

TEST(Regression, KnownBadFilesLoadOrFailCleanly) {
    std::filesystem::path folder = FixturePath("regressions");
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(item.path().string());
        ++files;
        ScopedPlatform platform;
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
        DWORD channels[] = {BASS_StreamCreateFile(0, item.path().c_str(), 0, 0, 0),
                            BASS_MusicLoad(0, item.path().c_str(), 0, 0, 0x18200, 0)};
        for (DWORD channel : channels) {
            if (channel == 0)
                continue;
            EXPECT_GT(BASS_StreamGetLength(channel) + BASS_MusicGetLength(channel, 1), 0u);
            BASS_ChannelPlay(channel, 1);
            platform->Pull(44100);
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace qw::audio::testing
