// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading the built-in skin pictures in the tests: decoded once, with small pixel helpers.
#include "pictures/Raster.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace qw::test {

// The decoded built-in picture `name`; an empty raster (and a test failure) when it is missing
// or does not decode. The raster is owned by a cache that lives as long as the test program.
// The name is taken by value: the raster does not depend on it, and a name passed by reference
// would make a caller's temporary name look like what the returned reference points into.
const Raster& SkinPicture(std::string_view name);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "RGB(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb RgbOf(uint32_t argb) {
    return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
}

// A rectangle of screen pixels with both ends included.
struct Box {
    int x0, y0, x1, y1;
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

} // namespace qw::test
