// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small cairo helpers shared by the metafile canvas: matrices, colours, raster surfaces, hatch
// tiles, text encoding.
#include "pictures/GdiCanvas.h"

#include <cairo.h>
#include <string>

namespace qw {

cairo_matrix_t ToCairo(const GdiAffine& a);
GdiAffine FromCairo(const cairo_matrix_t& m);
// The affine that applies `first`, then `second`.
GdiAffine Then(const GdiAffine& first, const GdiAffine& second);
// False for a transform that is not finite or collapses the plane (cairo would stop drawing).
bool Usable(const GdiAffine& a);
void SetColor(cairo_t* cr, GdiColor c);
// Control characters and lone surrogates become spaces.
std::string ToUtf8(const std::u32string& text);
// A premultiplied cairo surface holding the raster's pixels; the caller destroys it. Its status
// is not success when the surface could not be made.
cairo_surface_t* SurfaceFromRaster(const Raster& raster);
// The surface's pixels as straight alpha; hasAlpha is set when any pixel is not opaque.
Raster RasterFromSurface(cairo_surface_t* surface);
// An 8x8 tile of one of the six hatch styles, to be repeated in output pixels; the caller
// destroys it.
cairo_pattern_t* HatchPattern(int hatch, GdiColor color, GdiColor background, bool opaque);

} // namespace qw
