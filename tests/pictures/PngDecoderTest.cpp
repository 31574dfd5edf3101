// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/PngDecoder.h"
#include "PngFixtures.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>
#include <png.h>

namespace qw {
namespace {

using test::EncodePng;
using test::MakePngSpec;
using test::PngSpec;
using test::WithIhdrWord;

// Checks the PNG path of DecodePicture on files built in memory: pixel values across colour types
// and depths, interlacing, failure messages, and the pixel count taken from the header. Sound
// files go through Decode, which also checks the reported format; broken ones go through
// FailureOf, which turns the exception into text to compare. Apart from the empty input, broken
// files are made by patching or cutting a good one, with FindChunk locating the image data and
// WithIhdrWord rewriting header fields.
Raster Decode(const std::vector<uint8_t>& bytes) {
    LoadedPicture loaded = DecodePicture(bytes, PictureFormat::Png);
    EXPECT_EQ(loaded.format, PictureFormat::Png);
    return loaded.raster;
}

// The placeholder matches no expected message, so an input that decodes after all shows up as a
// readable mismatch.
std::string FailureOf(const std::vector<uint8_t>& bytes) {
    try {
        DecodePicture(bytes, PictureFormat::Png);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Walks the chunks from byte 8, just past the signature, and returns the offset of the chunk's
// length field, so the type is at +4 and the data at +8. Each step adds 12 to the data length for
// the length, type and CRC fields: a 13-byte IHDR at 8 leads to 33.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type) {
    for (size_t i = 8; i + 8 <= png.size();) {
        uint32_t length = uint32_t(png[i]) << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3];
        if (std::equal(type, type + 4, png.begin() + long(i) + 4))
            return i;
        i += 12 + length;
    }
    return std::string::npos;
}

// Expected pixels are 0xAARRGGBB with the colour not multiplied by alpha: samples 10, 20, 30, 40
// give 0x280A141E.
struct PixelCase {
    const char* name;
    PngSpec spec;
    std::vector<uint32_t> expected;
    bool hasAlpha;
};

TEST(PngDecoder, ColourTypesAndDepthsBecomeStraightArgb) {
    // Grey values 0x1234 and 0x1235 both reduce to 0x12, so only a key compared at full depth
    // makes just the first transparent. In the palette case tRNS holds a single alpha, so indices
    // 1 and 2 stay opaque, while index 0 keeps its colour at alpha 0.
    const PixelCase cases[] = {
        {"rgba8",
         MakePngSpec(2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {10, 20, 30, 40, 1, 2, 3, 255}),
         {0x280A141Eu, 0xFF010203u},
         true},
        {"rgb8 opaque",
         MakePngSpec(1, 1, 8, PNG_COLOR_TYPE_RGB, {255, 0, 128}),
         {0xFFFF0080u},
         false},
        {"grey1 unpacks bits",
         MakePngSpec(4, 1, 1, PNG_COLOR_TYPE_GRAY, {0xA0}),
         {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u},
         false},
        {"grey2 scales to 8 bits",
         MakePngSpec(4, 1, 2, PNG_COLOR_TYPE_GRAY, {0x1B}),
         {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu},
         false},
        {"grey+alpha8",
         MakePngSpec(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x80}),
         {0x80404040u},
         true},
        {"palette4 with short tRNS",
         MakePngSpec(3, 1, 4, PNG_COLOR_TYPE_PALETTE, {0x01, 0x20}, {9, 8, 7, 1, 2, 3, 4, 5, 6},
                     {0}),
         {0x00090807u, 0xFF010203u, 0xFF040506u},
         true},
        {"rgb16 reduced to 8",
         MakePngSpec(1, 1, 16, PNG_COLOR_TYPE_RGB, {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00}),
         {0xFFFF8000u},
         false},
        {"grey16 tRNS key matches before reduction",
         MakePngSpec(2, 1, 16, PNG_COLOR_TYPE_GRAY, {0x12, 0x34, 0x12, 0x35}, {}, {0x12, 0x34}),
         {0x00121212u, 0xFF121212u},
         true},
        {"rgb8 tRNS key",
         MakePngSpec(2, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 1, 2, 4}, {}, {0, 1, 0, 2, 0, 3}),
         {0x00010203u, 0xFF010204u},
         true},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Raster raster = Decode(EncodePng(c.spec));
        ASSERT_EQ(raster.width, c.spec.width);
        ASSERT_EQ(raster.height, c.spec.height);
        EXPECT_EQ(raster.pixels, c.expected);
        EXPECT_EQ(raster.hasAlpha, c.hasAlpha);
    }
}

TEST(PngDecoder, InterlacedImageEqualsTheSameImageStored) {
    // Nine by eleven crosses every Adam7 pass boundary, including the partial last blocks.
    PngSpec spec = MakePngSpec(9, 11, 8, PNG_COLOR_TYPE_RGB_ALPHA, {});
    for (int i = 0; i < 9 * 11 * 4; ++i)
        spec.samples.push_back(uint8_t(i * 7 + 3));
    Raster plain = Decode(EncodePng(spec));
    spec.interlaced = true;
    std::vector<uint8_t> interlacedPng = EncodePng(spec);
    Raster interlaced = Decode(interlacedPng);
    EXPECT_EQ(interlaced.pixels, plain.pixels);
    // The comparison above would also pass if both decodes were wrong alike, so one pixel is
    // checked against the formula: pixel 2 starts at sample 8, and 8 * 7 + 3 = 59.
    EXPECT_EQ(plain.At(2, 0), 0x503B4249u); // R,G,B,A = 59,66,73,80
}

TEST(PngDecoder, BrokenDataFailsWithItsReason) {
    PngSpec spec = MakePngSpec(4, 4, 8, PNG_COLOR_TYPE_RGB, std::vector<uint8_t>(48, 0x5A));
    std::vector<uint8_t> good = EncodePng(spec);
    size_t idat = FindChunk(good, "IDAT");
    // The offsets below are built on idat, so the test must stop here if the chunk was not found.
    ASSERT_NE(idat, std::string::npos);

    std::vector<uint8_t> crcBroken = good;
    size_t idatLength = size_t(good[idat + 2]) << 8 | good[idat + 3];
    crcBroken[idat + 8 + idatLength] ^= 0x01; // the stored CRC, data left intact
    // Keeps the 8-byte IDAT header and two bytes of its data.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(idat) + 10);
    std::vector<uint8_t> depth3 = WithIhdrWord(good, 8, 3, 1);
    std::vector<uint8_t> huge = WithIhdrWord(WithIhdrWord(good, 0, 30000), 4, 30000);
    std::vector<uint8_t> wide = WithIhdrWord(good, 0, 16385);
    std::vector<uint8_t> textSignature = good;
    // Byte 4 is the signature's carriage return; this imitates a text-mode line-ending conversion.
    textSignature[4] = '\n';

    EXPECT_EQ(FailureOf({}), "PNG image is not valid: bad signature");
    EXPECT_EQ(FailureOf(textSignature), "PNG image is not valid: bad signature");
    EXPECT_EQ(FailureOf(crcBroken), "PNG image is not valid: CRC error in chunk IDAT");
    EXPECT_EQ(FailureOf(truncated), "PNG image is not valid: truncated data");
    // Twenty bytes end inside IHDR, right after the width.
    EXPECT_EQ(FailureOf(std::vector<uint8_t>(good.begin(), good.begin() + 20)),
              "PNG image is not valid: truncated data");
    EXPECT_EQ(FailureOf(huge), "Picture is too large (30000x30000)");
    // 16385 by 4 is only 65,540 pixels, so this refusal turns on the side, not the area.
    EXPECT_EQ(FailureOf(wide), "Picture is too large (16385x4)");
    EXPECT_EQ(FailureOf(depth3).rfind("PNG image is not valid: ", 0), 0u) << FailureOf(depth3);
}

TEST(PngDecoder, DeclaredPixelsComeFromTheHeaderAlone) {
    const std::vector<uint8_t> png =
        EncodePng(MakePngSpec(7, 3, 8, PNG_COLOR_TYPE_RGB, std::vector<uint8_t>(63, 1)));
    std::vector<uint8_t> notPng = png;
    notPng[1] = 'Q';
    EXPECT_EQ(DeclaredPngPixels(png), 21u);
    // The product does not fit in 32 bits, so it must be computed in a wider type.
    EXPECT_EQ(DeclaredPngPixels(WithIhdrWord(WithIhdrWord(png, 0, 70000), 4, 90000)),
              6'300'000'000u);
    // The height field ends at byte 24, so 23 bytes are one too few to know the size.
    EXPECT_EQ(DeclaredPngPixels(std::vector<uint8_t>(png.begin(), png.begin() + 23)), 0u);
    EXPECT_EQ(DeclaredPngPixels(notPng), 0u);
    EXPECT_EQ(DeclaredPngPixels(std::string("/nonexistent/page.png")), 0u);
}

} // namespace
} // namespace qw
