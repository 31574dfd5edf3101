// SPDX-License-Identifier: GPL-2.0-or-later
// The skin is built in twice: as its PNG files and as the pixels the build decoded from them.
// Start-up uses the second form, so it must match a decode of the first, picture by picture.
#include "assets/Assets.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qw::test {
namespace {

TEST(DecodedSkin, EveryBuiltInPngMatchesItsDecode) {
    int checked = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QW_SOURCE_DIR) + "/src/assets")) {
        if (entry.path().extension() != ".png")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        auto bytes = assets::Get(name);
        ASSERT_FALSE(bytes.empty());
        Raster expected = DecodePicture(bytes, PictureFormat::Png).raster;
        assets::DecodedPixels decoded = assets::GetDecoded(name);
        ASSERT_EQ(decoded.width, expected.width);
        ASSERT_EQ(decoded.height, expected.height);
        EXPECT_EQ(decoded.hasAlpha, expected.hasAlpha);
        ASSERT_EQ(decoded.pixels.size(), expected.pixels.size());
        EXPECT_TRUE(
            std::equal(decoded.pixels.begin(), decoded.pixels.end(), expected.pixels.begin()));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Start-up hands the copied skin's pages back; a later use (another window, a test) must still
// read the same pixels.
TEST(DecodedSkin, ReleasedPixelsReadTheSameAgain) {
    assets::DecodedPixels decoded = assets::GetDecoded("background.png");
    ASSERT_FALSE(decoded.pixels.empty());
    std::vector<uint32_t> before(decoded.pixels.begin(), decoded.pixels.end());
    assets::ReleaseDecoded(decoded);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), decoded.pixels.begin()));
    assets::ReleaseDecoded(assets::DecodedPixels{}); // nothing to release: no effect
}

TEST(DecodedSkin, UnknownNameHasNoDecodedForm) {
    EXPECT_TRUE(assets::GetDecoded("no-such-picture.png").pixels.empty());
    EXPECT_TRUE(assets::GetDecoded("").pixels.empty());
}

} // namespace
} // namespace qw::test
