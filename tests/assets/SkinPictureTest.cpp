// SPDX-License-Identifier: GPL-2.0-or-later
// The skin's pictures as the program uses them: their sizes, the overlays that must repeat the
// background, and the parts of the background that other code draws on.
#include "SkinPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qw::test {
namespace {

struct PictureSize {
    const char* name;
    int width, height;
};

const PictureSize kSizes[] = {
    {"background.png", 1024, 768},    {"ascii_lit.png", 63, 13},   {"music_lit.png", 68, 13},
    {"hires_lit.png", 65, 13},        {"info_lit.png", 57, 13},    {"exit_lit.png", 59, 34},
    {"prev_lit.png", 25, 30},         {"play_lit.png", 25, 30},    {"pause_lit.png", 25, 30},
    {"stop_lit.png", 25, 30},         {"next_lit.png", 26, 30},    {"repeat_on.png", 16, 30},
    {"more_marker.png", 38, 3},       {"thumb.png", 7, 12},        {"glyphs.png", 415, 16},
    {"about_spot_lit.png", 105, 117}, {"decor_left.png", 201, 92}, {"decor_right.png", 179, 22},
    {"about.png", 554, 253},          {"icon.png", 32, 32},
};

// The components take their size from their picture, and every place and hit rectangle of the
// window follows from these sizes. All of them are drawn opaque (the decorations leave pixels
// out by a key colour, not by alpha).
TEST(SkinPictures, EveryPictureHasItsSizeAndIsOpaque) {
    for (const PictureSize& p : kSizes) {
        SCOPED_TRACE(p.name);
        const Raster& r = SkinPicture(p.name);
        EXPECT_EQ(r.width, p.width);
        EXPECT_EQ(r.height, p.height);
        EXPECT_FALSE(r.hasAlpha);
    }
}

struct Overlay {
    const char* name;
    int left, top;
    Box lit;       // where the lit subject lies, in screen pixels
    bool litGreen; // the player buttons turn green when lit
};

const Overlay kOverlays[] = {
    {"ascii_lit.png", 278, 160, {285, 160, 333, 172}, false},
    {"music_lit.png", 341, 160, {349, 160, 402, 172}, false},
    {"hires_lit.png", 409, 160, {417, 160, 467, 172}, false},
    {"info_lit.png", 474, 160, {482, 160, 524, 172}, false},
    {"prev_lit.png", 495, 711, {497, 714, 517, 737}, true},
    {"play_lit.png", 520, 711, {522, 714, 542, 737}, true},
    {"pause_lit.png", 545, 711, {547, 714, 567, 737}, true},
    {"stop_lit.png", 570, 711, {572, 714, 592, 737}, true},
    {"next_lit.png", 595, 711, {597, 714, 618, 737}, true},
    {"repeat_on.png", 621, 711, {623, 719, 635, 733}, true},
    // The exit spot's top rows lie over the viewing area: they must stay exactly as it is.
    {"exit_lit.png", 219, 693, {224, 699, 277, 726}, false},
    {"about_spot_lit.png", 5, 582, {6, 583, 108, 697}, false},
};

bool IsGreen(Rgb c) {
    return c.g > c.r + 40 && c.g > c.b + 40;
}

// Showing an overlay must change nothing but its lit subject: it is the background patch under
// it, pixel for pixel, outside the subject; inside, the subject is visibly lit (brighter, and
// green for the player buttons).
TEST(SkinPictures, OverlaysRepeatTheBackgroundExceptTheLitSubject) {
    const Raster& bg = SkinPicture("background.png");
    ASSERT_FALSE(bg.Empty());
    for (const Overlay& o : kOverlays) {
        SCOPED_TRACE(o.name);
        const Raster& ov = SkinPicture(o.name);
        ASSERT_FALSE(ov.Empty());
        int mismatchesOutside = 0, changedInside = 0, greenLit = 0, greenUnlit = 0;
        long brightnessLit = 0, brightnessUnlit = 0;
        std::string firstMismatch;
        for (int y = 0; y < ov.height; ++y) {
            for (int x = 0; x < ov.width; ++x) {
                const int sx = o.left + x, sy = o.top + y;
                const Rgb lit = RgbOf(ov.At(x, y)), unlit = RgbOf(bg.At(sx, sy));
                if (!o.lit.Contains(sx, sy)) {
                    if (!(lit == unlit) && mismatchesOutside++ == 0)
                        firstMismatch = std::to_string(sx) + "," + std::to_string(sy);
                    continue;
                }
                changedInside += !(lit == unlit);
                brightnessLit += lit.r + lit.g + lit.b;
                brightnessUnlit += unlit.r + unlit.g + unlit.b;
                greenLit += IsGreen(lit);
                greenUnlit += IsGreen(unlit);
            }
        }
        EXPECT_EQ(mismatchesOutside, 0) << "first at " << firstMismatch;
        EXPECT_GE(changedInside, 60);
        EXPECT_GT(brightnessLit, brightnessUnlit);
        if (o.litGreen) {
            EXPECT_GE(greenLit, 60);
            EXPECT_EQ(greenUnlit, 0);
        }
    }
}

// The page viewer and the picture viewer show their content on the background's black.
TEST(SkinPictures, ViewingAreaIsBlack) {
    const Raster& bg = SkinPicture("background.png");
    ASSERT_FALSE(bg.Empty());
    int notBlack = 0;
    for (int y = 173; y <= 697; ++y)
        for (int x = 171; x <= 851; ++x)
            notBlack += !(RgbOf(bg.At(x, y)) == Rgb{0, 0, 0});
    EXPECT_EQ(notBlack, 0);
}

// The file list marks its selected line by recolouring pixels whose red, green and blue are all
// 100 or more, which must be the text alone and never the field behind it.
TEST(SkinPictures, FileListFieldIsNeverTakenForText) {
    const Raster& bg = SkinPicture("background.png");
    ASSERT_FALSE(bg.Empty());
    // Text at 868,194: 12 lines of 13 pixels, 115 pixels wide.
    for (int y = 194; y < 194 + 12 * 13; ++y) {
        for (int x = 868; x < 868 + 115; ++x) {
            const Rgb c = RgbOf(bg.At(x, y));
            ASSERT_LT(std::min({c.r, c.g, c.b}), 100) << "at " << x << "," << y;
        }
    }
}

struct DarkRegion {
    const char* what;
    Box box;
    int maxChannel;
};

// Light things are drawn over these parts of the background and must stand out: the track
// title in RGB(194,194,194) centred on x 524, the two pale scroll thumbs in their grooves.
TEST(SkinPictures, BackgroundStaysDarkUnderLightText) {
    const DarkRegion regions[] = {
        {"title line", {324, 698, 724, 711}, 96},
        {"page thumb groove", {853, 178, 859, 705}, 40},
        {"list thumb groove", {993, 190, 999, 357}, 40},
    };
    const Raster& bg = SkinPicture("background.png");
    ASSERT_FALSE(bg.Empty());
    for (const DarkRegion& d : regions) {
        SCOPED_TRACE(d.what);
        int brightest = 0;
        for (int y = d.box.y0; y <= d.box.y1; ++y) {
            for (int x = d.box.x0; x <= d.box.x1; ++x) {
                const Rgb c = RgbOf(bg.At(x, y));
                brightest = std::max({brightest, c.r, c.g, c.b});
            }
        }
        EXPECT_LE(brightest, d.maxChannel);
    }
}

} // namespace
} // namespace qw::test
