// SPDX-License-Identifier: GPL-2.0-or-later
// The two decorations laid over the viewing area's lower corners, drawn with magenta as the key
// colour: every pixel of exactly RGB(255,0,255) is left out, and only those.
#include "SkinPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace qw::test {
namespace {

const Rgb kKey{255, 0, 255};

// A pixel this close to the key but not on it would be drawn as a pink speck at the edge.
constexpr int kNearKey = 128;

int DistanceToKey(Rgb c) {
    return std::abs(c.r - 255) + c.g + std::abs(c.b - 255);
}

enum class Shade { Black, DarkGrey };

bool Matches(Rgb c, Shade shade) {
    if (shade == Shade::Black)
        return c == Rgb{0, 0, 0};
    const int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
    return hi >= 16 && hi <= 80 && hi - lo <= 16;
}

struct Decoration {
    const char* name;
    Shade bottomLeft;
};

TEST(Decorations, PixelsAreTheKeyOrClearlyNotIt) {
    const Decoration decorations[] = {
        {"decor_left.png", Shade::DarkGrey},
        {"decor_right.png", Shade::Black},
    };
    for (const Decoration& d : decorations) {
        SCOPED_TRACE(d.name);
        const Raster& r = SkinPicture(d.name);
        ASSERT_FALSE(r.Empty());
        int key = 0, drawn = 0, nearKey = 0;
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < r.width; ++x) {
                const int distance = DistanceToKey(RgbOf(r.At(x, y)));
                key += distance == 0;
                drawn += distance != 0;
                nearKey += distance > 0 && distance < kNearKey;
            }
        }
        EXPECT_EQ(nearKey, 0);
        EXPECT_GT(key, 0);
        EXPECT_GT(drawn, 100);
        const Rgb corner = RgbOf(r.At(0, r.height - 1));
        EXPECT_TRUE(Matches(corner, d.bottomLeft))
            << "bottom-left pixel " << testing::PrintToString(corner);
    }
}

// The spikes of the lower-right decoration end short of the viewing area's right edge: its
// rightmost five columns hold nothing but the key.
TEST(Decorations, RightDecorationLeavesItsLastFiveColumnsEmpty) {
    const Raster& r = SkinPicture("decor_right.png");
    ASSERT_EQ(r.width, 179);
    for (int y = 0; y < r.height; ++y)
        for (int x = r.width - 5; x < r.width; ++x)
            EXPECT_EQ(RgbOf(r.At(x, y)), kKey) << "at " << x << "," << y;
}

} // namespace
} // namespace qw::test
