// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Decoded pixels, the common currency of the picture decoders and the toolkit.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qw {

// What a picture was loaded from; it decides how the picture is drawn (a JPEG is always opaque,
// a bitmap may leave out a key colour, PNG, icon and metafile pictures carry alpha).
enum class PictureFormat { None, Bitmap, Icon, Metafile, Jpeg, Png };

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row-major, 0xAARRGGBB, straight (not premultiplied) alpha
    bool hasAlpha = false;        // some pixel has alpha below 255

    Raster() = default;
    Raster(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Some rectangles of a larger picture, each held as a raster of its own: what a screen can show
// of a picture far larger than it. The rectangles do not overlap.
struct RasterPart {
    int x = 0;
    int y = 0;
    Raster raster;
};
struct PartialRaster {
    int width = 0; // of the whole picture
    int height = 0;
    std::vector<RasterPart> parts;
};

} // namespace qw
