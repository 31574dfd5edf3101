// SPDX-License-Identifier: GPL-2.0-or-later
// Windows and enhanced metafiles written record by record: where shapes, bitmaps and text land
// on the picture, what stays transparent, and which damage makes a file unusable.
#include "DecodeAs.h"
#include "WindowsFixtures.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <bit>

namespace qw {
namespace {

using namespace test;

Raster Decode(const std::vector<uint8_t>& bytes) {
    return DecodeAs(bytes, PictureFormat::Metafile);
}

std::string FailureOf(const std::vector<uint8_t>& bytes) {
    return FailureAs(bytes, PictureFormat::Metafile);
}

int CountPixels(const Raster& r, int left, int top, int right, int bottom,
                bool (*match)(uint32_t)) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += match(r.At(x, y)) ? 1 : 0;
    return count;
}

// A 2x2 24-bit bitmap: top row blue, white; bottom row red, green.
std::vector<uint8_t> QuarterBitmap() {
    DibSpec dib;
    dib.width = dib.height = 2;
    dib.rows = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}; // bottom row first
    return BuildDib(dib);
}

void ExpectQuarters(const Raster& r) {
    EXPECT_EQ(r.At(r.width / 4, r.height / 4), 0xFF0000FFu);
    EXPECT_EQ(r.At(3 * r.width / 4, r.height / 4), 0xFFFFFFFFu);
    EXPECT_EQ(r.At(r.width / 4, 3 * r.height / 4), 0xFFFF0000u);
    EXPECT_EQ(r.At(3 * r.width / 4, 3 * r.height / 4), 0xFF00FF00u);
}

// --- Windows metafiles: 200 x 100 units at 200 units per inch, 96 x 48 pixels.

WmfWriter Wmf() {
    return WmfWriter(0, 0, 200, 100, 200);
}

// Brush of a colour (COLORREF 0x00BBGGRR) into slot `slot`, selected, with an invisible pen.
void SolidBrushNoPen(WmfWriter& w, uint32_t colorRef, int slot) {
    w.Record(0x02FC, {0, int(colorRef & 0xFFFF), int(colorRef >> 16), 0}).Record(0x012D, {slot});
    w.Record(0x02FA, {5, 0, 0, 0, 0}).Record(0x012D, {slot + 1});
}

TEST(WmfDecoder, ShapesLandWhereTheWindowMapsThemOnATransparentGround) {
    WmfWriter w = Wmf();
    SolidBrushNoPen(w, 0x0000FF, 0);
    w.Record(0x041B, {100, 100, 0, 0}); // rectangle: bottom, right, top, left
    w.Record(0x02FC, {0, 0xFF00, 0, 0}).Record(0x012D, {2});
    w.Record(0x0418, {100, 200, 0, 100}); // ellipse in the right half
    Raster r = Decode(w.Finish());
    ASSERT_EQ(r.width, 96);
    ASSERT_EQ(r.height, 48);
    EXPECT_EQ(r.At(10, 24), 0xFFFF0000u);
    EXPECT_EQ(r.At(72, 24), 0xFF00FF00u);
    EXPECT_EQ(r.At(95, 0) >> 24, 0u) << "outside the ellipse nothing is drawn";
    EXPECT_TRUE(r.hasAlpha);
}

TEST(WmfDecoder, WindowWithUpwardYTurnsThePictureOver) {
    WmfWriter w = Wmf();
    w.Record(0x020B, {100, 0});    // window origin y 100, x 0
    w.Record(0x020C, {-100, 200}); // window extent y -100, x 200
    SolidBrushNoPen(w, 0x0000FF, 0);
    w.Record(0x041B, {100, 200, 50, 0}); // the upper half in logical units
    Raster r = Decode(w.Finish());
    EXPECT_EQ(r.At(48, 5), 0xFFFF0000u);
    EXPECT_EQ(r.At(48, 40) >> 24, 0u);
}

TEST(WmfDecoder, BitmapsAreStretchedIntoTheirRectangle) {
    Bytes params;
    params.U16(0x0020).U16(0x00CC).U16(0);  // copy, colours in the table
    params.I16(2).I16(2).I16(0).I16(0);     // source height, width, y, x
    params.I16(100).I16(200).I16(0).I16(0); // destination height, width, y, x
    params.Append(QuarterBitmap());
    Raster r = Decode(Wmf().Record(0x0F43, params.Get()).Finish());
    ExpectQuarters(r);
    EXPECT_FALSE(r.hasAlpha);
}

TEST(WmfDecoder, TextIsDrawnInTheTextColourAtItsReferencePoint) {
    Bytes font;
    font.I16(-40).I16(0).I16(0).I16(0).I16(700).U8(0).U8(0).U8(0).U8(0).U32(0);
    for (char c : std::string("Sans"))
        font.U8(uint8_t(c));
    font.U8(0).PadTo(2);
    Bytes text;
    text.I16(2).U8('H').U8('I').I16(20).I16(100); // count, "HI", y, x
    Raster r = Decode(Wmf()
                          .Record(0x0209, {0x0000, 0x00FF}) // text colour blue
                          .Record(0x0102, {1})              // transparent background
                          .Record(0x02FB, font.Get())
                          .Record(0x012D, {0})
                          .Record(0x0521, text.Get())
                          .Finish());
    auto blue = [](uint32_t p) {
        return (p >> 24) > 0x80 && (p & 0xFF) > 0x80 && (p >> 16 & 0xFF) < 0x40;
    };
    EXPECT_GT(CountPixels(r, 48, 9, 96, 48, blue), 20) << "glyphs right of and below (100, 20)";
    EXPECT_EQ(CountPixels(r, 0, 0, 46, 48, blue), 0);
}

TEST(WmfDecoder, DamagedFilesAreRejected) {
    const std::string invalid = "Metafile is not valid";
    WmfWriter shapes = Wmf();
    SolidBrushNoPen(shapes, 0xFF, 0);
    shapes.Record(0x041B, {10, 10, 0, 0});
    std::vector<uint8_t> good = shapes.Finish();
    ASSERT_EQ(FailureOf(good), "(decoded)");
    std::vector<uint8_t> recordTooLong = good;
    recordTooLong[22 + 18] = 0xFF; // the first record's size
    std::vector<uint8_t> badVersion = good;
    badVersion[22 + 4] = 0x07;

    EXPECT_EQ(FailureOf(recordTooLong), invalid);
    EXPECT_EQ(FailureOf(shapes.Finish(false)), invalid) << "no end record";
    EXPECT_EQ(FailureOf(badVersion), invalid);
    EXPECT_EQ(FailureOf(Wmf().Record(0x012D, {9}).Finish()), invalid) << "no slot 9";
    EXPECT_EQ(FailureOf(Wmf().Record(0x0127, {-1}).Finish()), invalid) << "nothing saved";
    EXPECT_EQ(FailureOf(WmfWriter(0, 0, 100, 100, 0).Finish()), invalid) << "0 units per inch";
    EXPECT_EQ(FailureOf(WmfWriter(0, 0, 30000, 100, 96).Finish()),
              "Picture is too large (30000x100)");
}

// --- Enhanced metafiles: a frame of 25.4 x 12.7 mm, 96 x 48 pixels.

EmfWriter Emf() {
    return EmfWriter(2540, 1270);
}

uint32_t FloatBits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Brush of a colour (COLORREF) in handle 1, selected with the invisible stock pen.
EmfWriter& SolidBrushNoPen(EmfWriter& w, uint32_t colorRef) {
    return w.Record(39, {1, 0, colorRef, 0}).Record(37, {1}).Record(37, {0x80000008});
}

TEST(EmfDecoder, MappingModesAndWorldTransformPlaceShapes) {
    EmfWriter text = Emf();
    SolidBrushNoPen(text, 0x00FF00).Record(43, {0, 0, 48, 48});
    Raster r = Decode(text.Finish());
    ASSERT_EQ(r.width, 96);
    ASSERT_EQ(r.height, 48);
    EXPECT_EQ(r.At(24, 24), 0xFF00FF00u);
    EXPECT_EQ(r.At(72, 24) >> 24, 0u);

    // Tenths of a millimetre with y growing upwards: 12.7 mm is 48 pixels.
    EmfWriter metric = Emf();
    SolidBrushNoPen(metric.Record(17, {2}), 0x00FF00).Record(43, {127, 0, 254, -127});
    Raster m = Decode(metric.Finish());
    EXPECT_EQ(m.At(72, 24), 0xFF00FF00u);
    EXPECT_EQ(m.At(24, 24) >> 24, 0u);

    // A world transform moving everything 48 pixels to the right.
    EmfWriter moved = Emf();
    moved.Record(35, {FloatBits(1), 0, 0, FloatBits(1), FloatBits(48), 0});
    SolidBrushNoPen(moved, 0x00FF00).Record(43, {0, 0, 48, 48});
    Raster w = Decode(moved.Finish());
    EXPECT_EQ(w.At(72, 24), 0xFF00FF00u);
    EXPECT_EQ(w.At(24, 24) >> 24, 0u);
}

TEST(EmfDecoder, PensLinesAndBitmaps) {
    Bytes stretch;
    std::vector<uint8_t> dib = QuarterBitmap();
    uint32_t dibOffset = 80, bitsOffset = dibOffset + 40;
    stretch.I32(0).I32(0).I32(96).I32(48);             // bounds
    stretch.I32(0).I32(0).I32(0).I32(0).I32(2).I32(2); // destination, source, source size
    stretch.U32(dibOffset).U32(40).U32(bitsOffset).U32(uint32_t(dib.size() - 40));
    stretch.U32(0).U32(0x00CC0020).I32(96).I32(48); // colours, copy, destination size
    stretch.Append(dib);
    ExpectQuarters(Decode(Emf().Record(81, stretch.Get()).Finish()));

    // A 4-pixel red pen from (0, 10) to (95, 10) with move-to and line-to.
    Raster line = Decode(Emf()
                             .Record(38, {1, 0, 4, 0, 0x0000FF})
                             .Record(37, {1})
                             .Record(27, {0, 10})
                             .Record(54, {95, 10})
                             .Finish());
    EXPECT_EQ(line.At(50, 10), 0xFFFF0000u);
    EXPECT_EQ(line.At(50, 20) >> 24, 0u);
}

TEST(EmfDecoder, TextUsesItsFontAndAlignment) {
    Bytes font;
    font.U32(1).I32(-20).I32(0).I32(0).I32(0).I32(400).U32(0).U32(0);
    for (char c : std::string("Sans"))
        font.U16(uint8_t(c));
    while (font.Size() < 4 + 92 + 236)
        font.U8(0);
    Bytes text;
    text.I32(0).I32(0).I32(96).I32(48).U32(1).U32(0).U32(0); // bounds, mode, scales
    text.I32(48).I32(40).U32(2).U32(76).U32(0);              // reference, count, at, options
    text.I32(0).I32(0).I32(0).I32(0).U32(0);                 // rectangle, no advances
    text.U16('H').U16('I');
    Raster r = Decode(Emf()
                          .Record(82, font.Get())
                          .Record(37, {1})
                          .Record(24, {0x0000FF})    // red text
                          .Record(18, {1})           // transparent background
                          .Record(22, {0x18 | 0x06}) // baseline, centred
                          .Record(84, text.Get())
                          .Finish());
    auto red = [](uint32_t p) {
        return (p >> 24) > 0x80 && (p >> 16 & 0xFF) > 0x80 && (p & 0xFF) < 0x40;
    };
    EXPECT_GT(CountPixels(r, 30, 20, 48, 41, red), 5) << "left of the centre, above the baseline";
    EXPECT_GT(CountPixels(r, 48, 20, 66, 41, red), 5) << "right of the centre";
    EXPECT_EQ(CountPixels(r, 0, 42, 96, 48, red), 0) << "nothing hangs below the baseline";
}

TEST(EmfDecoder, DamagedFilesAreRejected) {
    const std::string invalid = "Metafile is not valid";
    std::vector<uint8_t> good = SolidBrushNoPen(Emf().Record(43, {0, 0, 9, 9}), 0xFF).Finish();
    ASSERT_EQ(FailureOf(good), "(decoded)");
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> changed = good;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + long(at));
        return changed;
    };
    EXPECT_EQ(FailureOf(with(40, {'X'})), invalid) << "signature";
    EXPECT_EQ(FailureOf(with(32, {0xFF, 0xFF, 0xFF, 0xFF})), invalid) << "frame right of -1";
    EXPECT_EQ(FailureOf(with(108 + 4, {30})), invalid) << "record size not a multiple of 4";
    EXPECT_EQ(FailureOf(with(108 + 4, {0xF0, 0xFF})), invalid) << "record past the end";
    EXPECT_EQ(FailureOf(Emf().Record(43, {0, 0, 9, 9}).Finish(false)), invalid) << "no end";
    EXPECT_EQ(FailureOf(Emf().Record(37, {3}).Finish()), invalid) << "nothing in handle 3";
    EXPECT_EQ(FailureOf(Emf().Record(39, {99, 0, 0, 0}).Finish()), invalid) << "handle 99";
    EXPECT_EQ(FailureOf(Emf().Record(34, {-1}).Finish()), invalid) << "nothing saved";
    EXPECT_EQ(FailureOf(Emf().Record(4, {0, 0, 9, 9, 1000, 1, 1}).Finish()), invalid)
        << "polyline counts more points than it holds";
    EXPECT_EQ(FailureOf(EmfWriter(793750, 1270).Finish()), "Picture is too large (30000x48)");
}

} // namespace
} // namespace qw
