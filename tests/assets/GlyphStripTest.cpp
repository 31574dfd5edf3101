// SPDX-License-Identifier: GPL-2.0-or-later
// The glyph strip that the category menu copies its 16x16 letter cells from.
#include "SkinPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace qw::test {
namespace {

constexpr int kCell = 16;

bool Lit(const Raster& r, int x, int y) {
    return x >= 0 && x < r.width && y >= 0 && y < r.height && !(RgbOf(r.At(x, y)) == Rgb{});
}

TEST(GlyphStrip, EveryCellHoldsALetter) {
    const Raster& strip = SkinPicture("glyphs.png");
    ASSERT_EQ(strip.width, 415);
    ASSERT_EQ(strip.height, kCell);
    for (int n = 0; n < 26; ++n) {
        int lit = 0;
        for (int y = 0; y < kCell; ++y)
            for (int x = n * kCell; x < std::min((n + 1) * kCell, strip.width); ++x)
                lit += Lit(strip, x, y);
        EXPECT_GE(lit, 20) << "cell of " << char('A' + n);
    }
}

// Pale green letters shaded in six tones on black: no other colour may appear, or the menu
// would show it.
TEST(GlyphStrip, PixelsAreBlackOrOneOfSixGreens) {
    const Raster& strip = SkinPicture("glyphs.png");
    ASSERT_FALSE(strip.Empty());
    std::set<std::tuple<int, int, int>> tones;
    for (int y = 0; y < strip.height; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            const Rgb c = RgbOf(strip.At(x, y));
            if (c == Rgb{})
                continue;
            EXPECT_TRUE(c.g >= c.r && c.g >= c.b && c.g > 0)
                << "at " << x << "," << y << ": " << c.r << "," << c.g << "," << c.b;
            tones.insert({c.r, c.g, c.b});
        }
    }
    EXPECT_EQ(tones.size(), 6u);
}

// A stroke that ran over a cell's edge would show up as a stray mark beside the neighbouring
// letter in the menu. Lit pixels on both sides of a cell boundary that touch (also diagonally)
// are such a stroke. Z's cell is one column short, so its letter must end before the strip does.
TEST(GlyphStrip, EachLetterStaysInsideItsCell) {
    const Raster& strip = SkinPicture("glyphs.png");
    ASSERT_EQ(strip.width, 415);
    for (int n = 1; n < 26; ++n) {
        const int right = n * kCell, left = right - 1;
        for (int y = 0; y < strip.height; ++y) {
            if (!Lit(strip, left, y))
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                EXPECT_FALSE(Lit(strip, right, y + dy))
                    << char('A' + n - 1) << " and " << char('A' + n) << " touch at row " << y;
        }
    }
    for (int y = 0; y < strip.height; ++y)
        EXPECT_FALSE(Lit(strip, strip.width - 1, y)) << "Z reaches the strip's end at row " << y;
}

} // namespace
} // namespace qw::test
