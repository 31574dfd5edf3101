// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG pictures encoded by the test with libjpeg: colour spaces, progressive scans, and the
// failures that must not come back as a half-grey picture.
#include "DecodeAs.h"
#include "JpegFixtures.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>

namespace qw {
namespace {

using namespace test;

Raster Decode(const std::vector<uint8_t>& bytes) {
    return DecodeAs(bytes, PictureFormat::Jpeg);
}

std::string FailureOf(const std::vector<uint8_t>& bytes) {
    return FailureAs(bytes, PictureFormat::Jpeg);
}

// Each channel within `tolerance` of the expected colour (JPEG is lossy even at quality 100).
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 6) {
    for (int shift : {24, 16, 8, 0}) {
        int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// 16x16: left half red, right half blue.
JpegSpec TwoColours() {
    JpegSpec spec;
    spec.width = spec.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            spec.samples.insert(spec.samples.end(),
                                x < 8 ? std::initializer_list<uint8_t>{255, 0, 0}
                                      : std::initializer_list<uint8_t>{0, 0, 255});
    return spec;
}

TEST(JpegDecoder, ColourGreyAndProgressivePicturesAreOpaqueArgb) {
    Raster rgb = Decode(EncodeJpeg(TwoColours()));
    ASSERT_EQ(rgb.width, 16);
    ASSERT_EQ(rgb.height, 16);
    EXPECT_TRUE(Near(rgb.At(2, 8), 0xFFFF0000u));
    EXPECT_TRUE(Near(rgb.At(13, 8), 0xFF0000FFu));
    EXPECT_FALSE(rgb.hasAlpha);
    for (uint32_t p : rgb.pixels)
        ASSERT_EQ(p >> 24, 0xFFu);

    // Progressive scans carry the same coefficients, so the pixels are exactly the same.
    JpegSpec progressive = TwoColours();
    progressive.progressive = true;
    EXPECT_EQ(Decode(EncodeJpeg(progressive)).pixels, rgb.pixels);

    JpegSpec grey;
    grey.kind = JpegKind::Grey;
    grey.samples.assign(64, 100);
    Raster greyRaster = Decode(EncodeJpeg(grey));
    EXPECT_TRUE(Near(greyRaster.At(3, 3), 0xFF646464u, 1));
}

TEST(JpegDecoder, CmykIsConvertedWithAndWithoutAdobesInversion) {
    // Inks per quarter: cyan, magenta with half black, yellow, nothing.
    JpegSpec spec;
    spec.kind = JpegKind::Cmyk;
    spec.width = spec.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int quarter = (y / 8) * 2 + x / 8;
            static const uint8_t inks[4][4] = {
                {255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 0}, {0, 0, 0, 0}};
            spec.samples.insert(spec.samples.end(), inks[quarter], inks[quarter] + 4);
        }
    for (JpegKind kind : {JpegKind::Cmyk, JpegKind::CmykAdobeInverted}) {
        SCOPED_TRACE(kind == JpegKind::Cmyk ? "plain" : "Adobe inverted");
        spec.kind = kind;
        Raster raster = Decode(EncodeJpeg(spec));
        EXPECT_TRUE(Near(raster.At(3, 3), 0xFF00FFFFu));
        EXPECT_TRUE(Near(raster.At(12, 3), 0xFF7F007Fu));
        EXPECT_TRUE(Near(raster.At(3, 12), 0xFFFFFF00u));
        EXPECT_TRUE(Near(raster.At(12, 12), 0xFFFFFFFFu));
    }
}

TEST(JpegDecoder, BrokenDataFailsWithLibjpegsCode) {
    std::vector<uint8_t> good = EncodeJpeg(TwoColours());
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() * 2 / 3));
    std::vector<uint8_t> notJpeg = {'G', 'I', 'F', '8', '9', 'a'};
    auto code = [](int c) { return "JPEG error #" + std::to_string(c); };
    // libjpeg would pad the missing rows with grey and call the file good.
    EXPECT_EQ(FailureOf(truncated), code(JWRN_JPEG_EOF));
    EXPECT_EQ(FailureOf(notJpeg), code(JERR_NO_SOI));
    EXPECT_EQ(FailureOf({}), code(JERR_INPUT_EMPTY));

    // The frame header declares the size; a huge one fails before any pixels are allocated.
    std::vector<uint8_t> huge = good;
    for (size_t i = 0; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0x75, huge[i + 6] = 0x30; // height 30000
            huge[i + 7] = 0x75, huge[i + 8] = 0x30; // width 30000
            break;
        }
    EXPECT_EQ(FailureOf(huge), "Picture is too large (30000x30000)");
}

} // namespace
} // namespace qw
