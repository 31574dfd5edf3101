// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pixel drawing onto the screen image: the one place that knows how each kind of picture is
// blended (opaque, key colour left out, alpha).
#include "pictures/CodedRaster.h"
#include "pictures/Raster.h"
#include "system/Platform.h"
#include "toolkit/Types.h"

#include <optional>

namespace qw {

// Where a paint pass draws: the screen image and the rectangle it may touch (screen pixels).
struct PaintTarget {
    Framebuffer& screen;
    Rect clip;
};

enum class BlendMode { Opaque, KeyColour, Alpha };

// Fills `rect` (screen pixels) within the clip.
void FillRect(PaintTarget& target, const Rect& rect, uint32_t argb);

// Draws `raster` with its top-left corner at screen point `origin`, clipped to `bounds` and the
// target's clip. With KeyColour, pixels equal to `key` (0xRRGGBB) are left out.
void DrawRaster(PaintTarget& target, const Raster& raster, Point origin, const Rect& bounds,
                BlendMode mode, uint32_t key = 0);

// Draws `raster` scaled to fill `dest` (nearest neighbour), clipped as above.
void DrawRasterStretched(PaintTarget& target, const Raster& raster, const Rect& dest,
                         const Rect& bounds, BlendMode mode, uint32_t key = 0);

// The same for a picture held as coded rows: only the rows and columns that land inside the
// clip are decoded, straight onto the screen where the picture is opaque.
void DrawCodedRaster(PaintTarget& target, const CodedRaster& picture, Point origin,
                     const Rect& bounds, BlendMode mode, uint32_t key = 0);
void DrawCodedRasterStretched(PaintTarget& target, const CodedRaster& picture, const Rect& dest,
                              const Rect& bounds, BlendMode mode, uint32_t key = 0);

// Blends a coverage mask (0..255 per pixel, row-major, w x h) in `argb` at `origin`.
void DrawCoverage(PaintTarget& target, const uint8_t* coverage, int w, int h, int pitch,
                  Point origin, const Rect& bounds, uint32_t argb);

} // namespace qw
