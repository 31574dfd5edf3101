// SPDX-License-Identifier: GPL-2.0-or-later
// Icon files built byte by byte: which image of the directory is shown, and where its
// transparency comes from.
#include "DecodeAs.h"
#include "PngFixtures.h"
#include "WindowsFixtures.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>
#include <png.h>

namespace qw {
namespace {

using namespace test;

Raster Decode(const std::vector<uint8_t>& bytes) {
    return DecodeAs(bytes, PictureFormat::Icon);
}

std::string FailureOf(const std::vector<uint8_t>& bytes) {
    return FailureAs(bytes, PictureFormat::Icon);
}

// A bitmap image of one colour (4 bits, palette of that colour and black) whose AND mask is
// `mask` for every row: the colour rows and the mask rows together make the stored height.
std::vector<uint8_t> BitmapImage(int size, uint32_t color, uint8_t mask = 0) {
    DibSpec dib;
    dib.width = size;
    dib.height = 2 * size;
    dib.bitCount = 4;
    dib.palette = {0x000000, color};
    dib.rows.assign(size_t(size), std::vector<uint8_t>(size_t(size + 1) / 2, 0x11));
    for (int y = 0; y < size; ++y)
        dib.rows.push_back(std::vector<uint8_t>((size_t(size) + 7) / 8, mask));
    return BuildDib(dib);
}

// A 32-bit bitmap image whose pixels all have this colour and alpha, with an all-clear mask.
std::vector<uint8_t> AlphaImage(int size, uint32_t argb, uint8_t mask = 0) {
    DibSpec dib;
    dib.width = size;
    dib.height = 2 * size;
    dib.bitCount = 32;
    std::vector<uint8_t> row;
    for (int x = 0; x < size; ++x)
        row.insert(row.end(),
                   {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)});
    dib.rows.assign(size_t(size), row);
    for (int y = 0; y < size; ++y)
        dib.rows.push_back(std::vector<uint8_t>((size_t(size) + 7) / 8, mask));
    return BuildDib(dib);
}

TEST(IcoDecoder, ShowsTheLargestImageThenTheDeepestThenTheFirst) {
    Raster largest = Decode(BuildIco({{16, 16, 4, BitmapImage(16, 0x0000FF)},
                                      {32, 32, 4, BitmapImage(32, 0x00FF00)},
                                      {24, 24, 4, BitmapImage(24, 0xFF0000)}}));
    EXPECT_EQ(largest.width, 32);
    EXPECT_EQ(largest.At(5, 5), 0xFF00FF00u);

    // The directory's depth of 0 is not trusted: the images say 4 and 32 bits.
    Raster deepest = Decode(BuildIco(
        {{16, 16, 0, BitmapImage(16, 0x0000FF)}, {16, 16, 0, AlphaImage(16, 0xFFFF0000)}}));
    EXPECT_EQ(deepest.At(0, 0), 0xFFFF0000u);

    Raster first = Decode(
        BuildIco({{16, 16, 4, BitmapImage(16, 0x0000FF)}, {16, 16, 4, BitmapImage(16, 0x00FF00)}}));
    EXPECT_EQ(first.At(0, 0), 0xFF0000FFu);

    // A PNG image competes by the size in its own header, not the directory's.
    std::vector<uint8_t> rgb(48 * 48 * 3, 0x80);
    Raster png = Decode(
        BuildIco({{32, 32, 32, AlphaImage(32, 0xFF00FF00)},
                  {16, 16, 32, EncodePng(MakePngSpec(48, 48, 8, PNG_COLOR_TYPE_RGB, rgb))}}));
    EXPECT_EQ(png.width, 48);
    EXPECT_EQ(png.At(0, 0), 0xFF808080u);
}

TEST(IcoDecoder, TransparencyComesFromTheMaskUnlessAlphaIsUsed) {
    // Mask bits set on the left half of each row (0xF0 covers x 0..3 of 8).
    Raster masked = Decode(BuildIco({{8, 8, 4, BitmapImage(8, 0x0000FF, 0xF0)}}));
    EXPECT_EQ(masked.At(0, 0) >> 24, 0u);
    EXPECT_EQ(masked.At(7, 7), 0xFF0000FFu);
    EXPECT_TRUE(masked.hasAlpha);

    Raster alpha = Decode(BuildIco({{8, 8, 32, AlphaImage(8, 0x800000FF, 0xFF)}}));
    EXPECT_EQ(alpha.At(0, 0), 0x800000FFu) << "the alpha channel wins over the mask";
    EXPECT_TRUE(alpha.hasAlpha);

    Raster zeroAlpha = Decode(BuildIco({{8, 8, 32, AlphaImage(8, 0x000000FF, 0x0F)}}));
    EXPECT_EQ(zeroAlpha.At(0, 0), 0xFF0000FFu) << "no alpha anywhere: the mask decides";
    EXPECT_EQ(zeroAlpha.At(7, 0) >> 24, 0u);

    Raster opaque = Decode(BuildIco({{8, 8, 4, BitmapImage(8, 0x0000FF)}}));
    EXPECT_FALSE(opaque.hasAlpha);
}

TEST(IcoDecoder, SizeMissingFromTheImageHeaderComesFromTheDirectory) {
    std::vector<uint8_t> image = AlphaImage(16, 0xFF123456);
    std::fill(image.begin() + 4, image.begin() + 12, 0); // width and height 0
    Raster raster = Decode(BuildIco({{16, 16, 32, image}}));
    EXPECT_EQ(raster.width, 16);
    EXPECT_EQ(raster.height, 16);
    EXPECT_EQ(raster.At(15, 15), 0xFF123456u);
}

TEST(IcoDecoder, DamagedFilesAreRejected) {
    const std::string invalid = "Icon image is not valid";
    std::vector<uint8_t> good = BuildIco({{16, 16, 4, BitmapImage(16, 0x0000FF)}});
    ASSERT_EQ(FailureOf(good), "(decoded)");
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> changed = good;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + long(at));
        return changed;
    };
    std::vector<uint8_t> truncatedImage = BitmapImage(16, 0x0000FF);
    truncatedImage.resize(100);
    std::vector<uint8_t> brokenPng = EncodePng(MakePngSpec(1, 1, 8, PNG_COLOR_TYPE_GRAY, {0}));
    brokenPng.resize(brokenPng.size() - 20);

    EXPECT_EQ(FailureOf({}), invalid);
    EXPECT_EQ(FailureOf(with(2, {3})), invalid) << "type 3 is neither icon nor cursor";
    EXPECT_EQ(FailureOf(with(4, {0})), invalid) << "no images";
    EXPECT_EQ(FailureOf(with(4, {0xFF, 0xFF})), invalid) << "directory runs past the data";
    EXPECT_EQ(FailureOf(with(14, {0xFF, 0xFF})), invalid) << "image runs past the data";
    EXPECT_EQ(FailureOf(BuildIco({{16, 16, 4, truncatedImage}})), invalid);
    EXPECT_EQ(FailureOf(BuildIco({{1, 1, 8, brokenPng}})), invalid);
    std::vector<uint8_t> bigIcon = AlphaImage(1, 0);
    bigIcon[4] = 0x30, bigIcon[5] = 0x75; // width 30000
    bigIcon[8] = 0x60, bigIcon[9] = 0xEA; // stored height 60000: 30000 colour rows
    EXPECT_EQ(FailureOf(BuildIco({{1, 1, 32, bigIcon}})), "Picture is too large (30000x30000)");
}

} // namespace
} // namespace qw
