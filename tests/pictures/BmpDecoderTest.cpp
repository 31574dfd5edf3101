// SPDX-License-Identifier: GPL-2.0-or-later
// Bitmap files built byte by byte: every depth and header kind, run-length streams, and the
// checks that keep a damaged file from being read past its end.
#include "DecodeAs.h"
#include "WindowsFixtures.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

namespace qw {
namespace {

using namespace test;

// The decoder is driven through two wrappers: Decode returns the picture, and FailureOf returns
// the error text, or "(decoded)" when nothing went wrong. A bitmap is described as a DibSpec, and
// BuildBmp turns it into file bytes. One test decodes a table of valid layouts and compares size,
// pixels and alpha flag. The other starts from a good file or spec, spoils one property at a time
// and expects a particular message.
Raster Decode(const std::vector<uint8_t>& bytes) {
    return DecodeAs(bytes, PictureFormat::Bitmap);
}

std::string FailureOf(const std::vector<uint8_t>& bytes) {
    return FailureAs(bytes, PictureFormat::Bitmap);
}

// Covers only what every layout needs. Compression, masks, header size and run-length data keep
// the defaults of DibSpec until the caller sets them. Rows are listed in file order, so with a
// positive height the first one is the bottom of the picture; a negative height is passed through
// and means top-down.
DibSpec Spec(int width, int height, int bitCount, std::vector<std::vector<uint8_t>> rows,
             std::vector<uint32_t> palette = {}) {
    DibSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bitCount;
    spec.rows = std::move(rows);
    spec.palette = std::move(palette);
    return spec;
}

struct PixelCase {
    const char* name;
    DibSpec spec;
    // Each value is 0xAARRGGBB, so opaque black is 0xFF000000, while 0 is a pixel that was never
    // painted.
    std::vector<uint32_t> expected; // top row first
    bool hasAlpha = false;
};

std::vector<PixelCase> PixelCases() {
    std::vector<PixelCase> cases;
    // Rows are stored bottom-up unless the height is negative.
    cases.push_back({"1-bit, nine pixels need row padding",
                     Spec(9, 2, 1, {{0xFF, 0x80}, {0x55, 0x00}}, {0x000000, 0xFFFFFF}),
                     {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                      0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                      0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}});
    // The high nibble is the left pixel: 0x01, 0x20 gives indices 0, 1, 2, and the last nibble is
    // unused.
    cases.push_back({"4-bit with a three-colour palette",
                     Spec(3, 1, 4, {{0x01, 0x20}}, {0x112233, 0x445566, 0x778899}),
                     {0xFF112233, 0xFF445566, 0xFF778899}});
    cases.push_back({"8-bit top-down",
                     Spec(2, -2, 8, {{0, 1}, {1, 0}}, {0xFF0000, 0x00FF00}),
                     {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000}});
    // Pixels are little-endian words: 00 7C is 0x7C00, all five red bits, which must widen to a
    // full 0xFF and not stop at 0xF8.
    cases.push_back({"16-bit default 5-5-5",
                     Spec(2, 1, 16, {{0x00, 0x7C, 0x1F, 0x00}}),
                     {0xFFFF0000, 0xFF0000FF}});
    DibSpec rgb565 = Spec(2, 1, 16, {{0xE0, 0x07, 0x00, 0xF8}});
    rgb565.compression = 3;
    rgb565.masks = {0xF800, 0x07E0, 0x001F};
    cases.push_back({"16-bit 5-6-5 bit fields", rgb565, {0xFF00FF00, 0xFFFF0000}});
    // Bytes run blue, green, red, so 1, 2, 3 becomes 0x030201. Nine bytes a row are padded to
    // twelve in the file.
    cases.push_back({"24-bit, three pixels need row padding",
                     Spec(3, 1, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}),
                     {0xFF030201, 0xFF060504, 0xFF090807}});
    cases.push_back({"32-bit without an alpha mask ignores the fourth byte",
                     Spec(1, 1, 32, {{1, 2, 3, 0x40}}),
                     {0xFF030201}});
    // The colours are expected unchanged beside alpha 0x40, so they are not multiplied by it.
    DibSpec v5 = Spec(2, 1, 32, {{1, 2, 3, 0x40, 4, 5, 6, 0xFF}});
    v5.headerBytes = 124;
    v5.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    cases.push_back(
        {"32-bit V5 with an alpha mask keeps alpha", v5, {0x40030201, 0xFF060504}, true});
    // Same header and masks as above, but the only alpha byte is 0. Taken literally the picture
    // would be invisible, so alpha is dropped and hasAlpha stays false.
    DibSpec v5zero = Spec(1, 1, 32, {{1, 2, 3, 0}});
    v5zero.headerBytes = 124;
    v5zero.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    cases.push_back({"32-bit V5 whose alpha is zero everywhere is opaque", v5zero, {0xFF030201}});
    DibSpec core = Spec(2, 1, 8, {{1, 0}}, {0xAABBCC, 0x010203});
    core.headerBytes = 12;
    cases.push_back(
        {"core header with three-byte palette entries", core, {0xFF010203, 0xFFAABBCC}});
    DibSpec rle8 = Spec(4, 3, 8, {}, {0x000010, 0x000020, 0x000030});
    rle8.compression = 1;
    // Bottom row: a run of two 1s, end of line. Middle row: an absolute run 2, 0, 1 (padded to
    // an even length), then a delta of (0, 1) up to the top row, where a single 2 lands at x 3.
    rle8.rle = {2, 1, 0, 0, 0, 3, 2, 0, 1, 0, 0, 2, 0, 1, 1, 2, 0, 1};
    // Pixels the stream skips stay 0, fully transparent, and that is why hasAlpha is expected
    // although the palette is opaque.
    cases.push_back(
        {"RLE8 runs, absolute runs, delta and end codes",
         rle8,
         {0, 0, 0, 0xFF000030, 0xFF000030, 0xFF000010, 0xFF000020, 0, 0xFF000020, 0xFF000020, 0, 0},
         true});
    DibSpec rle4 = Spec(6, 1, 4, {}, {0x000000, 0xFFFFFF});
    rle4.compression = 2;
    // An encoded run alternates its two nibbles; an absolute run of three nibbles takes two
    // bytes, already an even count.
    rle4.rle = {3, 0x10, 0, 3, 0x01, 0x00, 0, 1};
    // The run 3, 0x10 gives indices 1, 0, 1 and the absolute nibbles give 0, 1, 0. All six pixels
    // are painted, so hasAlpha stays false.
    cases.push_back({"RLE4 alternating runs and an odd absolute run",
                     rle4,
                     {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}});
    return cases;
}

TEST(BmpDecoder, EveryLayoutDecodesToTheSamePixels) {
    for (const PixelCase& c : PixelCases()) {
        SCOPED_TRACE(c.name);
        Raster raster;
        ASSERT_NO_THROW(raster = Decode(BuildBmp(c.spec)));
        ASSERT_EQ(raster.width, c.spec.width);
        // A top-down spec has a negative height, but the raster reports the plain row count.
        ASSERT_EQ(raster.height, std::abs(c.spec.height));
        EXPECT_EQ(raster.pixels, c.expected);
        EXPECT_EQ(raster.hasAlpha, c.hasAlpha);
    }
}

TEST(BmpDecoder, DamagedFilesAreRejectedBeforeAnythingIsReadPastTheirEnd) {
    const std::string invalid = "Bitmap image is not valid";
    std::vector<uint8_t> good =
        BuildBmp(Spec(4, 4, 24, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 7))));
    // Proves the untouched file decodes, so a failure after patching it comes from the patch
    // alone.
    ASSERT_EQ(FailureOf(good), "(decoded)");
    // Overwrites bytes in a fresh copy of the good file, at an offset from the file's start. The
    // length does not change, so the patch must fit inside the file.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> changed = good;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + long(at));
        return changed;
    };
    DibSpec badIndex = Spec(2, 1, 8, {{0, 5}}, {0, 0xFFFFFF});
    // A run of three in a row two pixels wide. The stream is otherwise complete, with its end code
    // 0, 1.
    DibSpec runPastRow = Spec(2, 1, 8, {}, {0, 0xFFFFFF});
    runPastRow.compression = 1;
    runPastRow.rle = {3, 1, 0, 1};
    // The run fills the row exactly; only the end code is absent.
    DibSpec noEnd = runPastRow;
    noEnd.rle = {2, 1};
    DibSpec topDownRle = runPastRow;
    topDownRle.height = -1;
    topDownRle.rle = {2, 1, 0, 1};
    // Red 0xF800 and green 0x0FE0 share bit 0x0800.
    DibSpec overlappingMasks = Spec(1, 1, 16, {{0, 0}});
    overlappingMasks.compression = 3;
    overlappingMasks.masks = {0xF800, 0x0FE0, 0x001F};
    DibSpec emptyMask = overlappingMasks;
    emptyMask.masks = {0xF800, 0x07E0, 0};

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // Patched values are little-endian: FC FF FF FF at 18 is width -4, and 0, 0, 0, 1 at 46 claims
    // 16,777,216 colours. The last case sits just over the limit: 16384 x 4096 pixels of four
    // bytes are exactly 256 MB, and 4097 rows add one more.
    const Case cases[] = {
        {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), invalid},
        {"declared file size beyond the data", with(2, {0xFF, 0xFF, 0xFF, 0x7F}), invalid},
        {"image size beyond the data", with(34, {0xFF, 0xFF, 0xFF, 0x7F}), invalid},
        {"pixel offset beyond the data", with(10, {0xFF, 0xFF, 0, 0}), invalid},
        {"wrong signature", with(0, {'B', 'A'}), invalid},
        {"two planes", with(26, {2}), invalid},
        {"unknown header size", with(14, {66}), invalid},
        {"negative width", with(18, {0xFC, 0xFF, 0xFF, 0xFF}), invalid},
        {"depth 30", with(28, {30}), invalid},
        {"palette claims more colours than the file holds", with(46, {0, 0, 0, 1}), invalid},
        {"index past the palette", BuildBmp(badIndex), invalid},
        {"run past the end of its row", BuildBmp(runPastRow), invalid},
        {"run-length stream without its end code", BuildBmp(noEnd), invalid},
        {"run-length rows cannot run top-down", BuildBmp(topDownRle), invalid},
        {"overlapping colour masks", BuildBmp(overlappingMasks), invalid},
        {"a colour without a mask", BuildBmp(emptyMask), invalid},
        // A huge size in a tiny file fails on the size, before any allocation.
        {"huge declared size", with(18, {0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0}),
         "Picture is too large (30000x30000)"},
        {"over 256 MB of pixels", with(18, {0, 0x40, 0, 0, 0x01, 0x10, 0, 0}),
         "Picture is too large (16384x4097)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf(c.bytes), c.message);
    }
}

} // namespace
} // namespace qw
