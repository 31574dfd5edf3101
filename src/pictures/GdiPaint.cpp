// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/GdiPaint.h"

#include "pictures/CairoCalls.h"

#include <algorithm>
#include <cmath>

namespace qw {

// Converts what the canvas holds (affines, colours, text, rasters) to and from the forms cairo
// takes. SurfaceFromRaster and RasterFromSurface are opposite directions of one conversion: cairo
// stores colour multiplied by alpha, the raster stores it straight. Matrix composition goes
// through cairo's own multiply, so GdiAffine must keep cairo's field meaning. The functions keep
// no state between calls. Surfaces and patterns are returned owned by the caller, while temporary
// drawing contexts are destroyed here.
cairo_matrix_t ToCairo(const GdiAffine& a) {
    cairo_matrix_t m;
    Cairo().cairo_matrix_init(&m, a.xx, a.yx, a.xy, a.yy, a.x0, a.y0);
    return m;
}

GdiAffine FromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Order matters: with a scale by 2 first and a shift by 10 second, x = 3 maps to 16; swapped, it
// maps to 26.
GdiAffine Then(const GdiAffine& first, const GdiAffine& second) {
    cairo_matrix_t a = ToCairo(first), b = ToCairo(second), r;
    Cairo().cairo_matrix_multiply(&r, &a, &b);
    return FromCairo(r);
}

// Each of the four linear coefficients enters a product, so an infinite or NaN one makes det
// non-finite too; only the offsets need their own test.
bool Usable(const GdiAffine& a) {
    double det = a.xx * a.yy - a.xy * a.yx;
    return std::isfinite(det) && std::isfinite(a.x0) && std::isfinite(a.y0) &&
           std::fabs(det) > 1e-12;
}

void SetColor(cairo_t* cr, GdiColor c) {
    Cairo().cairo_set_source_rgba(cr, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0,
                                  (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

std::string ToUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        // Zero is replaced as well, which keeps the result from ending early when it is passed on
        // as a C string. One character in still gives one character out.
        if (c < 0x20 || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            c = ' ';
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

cairo_surface_t* SurfaceFromRaster(const Raster& raster) {
    cairo_surface_t* surface =
        Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster.width, raster.height);
    if (Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    Cairo().cairo_surface_flush(surface);
    unsigned char* data = Cairo().cairo_image_surface_get_data(surface);
    int stride = Cairo().cairo_image_surface_get_stride(surface);
    for (int y = 0; y < raster.height; ++y) {
        // Rows are found by the stride, in bytes, because cairo may pad them beyond width * 4.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < raster.width; ++x) {
            uint32_t p = raster.At(x, y), a = p >> 24;
            if (a != 0xFF) {
                // Adding 127 rounds to nearest: v = 200 at a = 128 gives 25727 / 255 = 100. Alpha
                // 0 clears the colour.
                auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
                p = a << 24 | pre(p >> 16 & 0xFF) << 16 | pre(p >> 8 & 0xFF) << 8 | pre(p & 0xFF);
            }
            row[x] = p;
        }
    }
    // Cairo must be told that the pixels were written behind its back, or it may go on using stale
    // contents.
    Cairo().cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_pattern_t* HatchPattern(int hatch, GdiColor color, GdiColor background, bool opaque) {
    cairo_surface_t* tile = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = Cairo().cairo_create(tile);
    if (opaque) {
        SetColor(cr, background);
        Cairo().cairo_paint(cr);
    }
    SetColor(cr, color);
    Cairo().cairo_set_line_width(cr, 1);
    // Without antialiasing the lines are made of full-colour pixels, with no blended edges to show
    // in the repeated tile.
    Cairo().cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Styles 4 and 5 set two flags each, giving the upright and the diagonal cross.
    bool horizontal = hatch == 0 || hatch == 4, vertical = hatch == 1 || hatch == 4;
    bool forward = hatch == 2 || hatch == 5, backward = hatch == 3 || hatch == 5;
    if (horizontal) {
        // A one-unit line centred on 3.5 covers exactly pixel row 3.
        Cairo().cairo_move_to(cr, 0, 3.5);
        Cairo().cairo_line_to(cr, 8, 3.5);
    }
    if (vertical) {
        Cairo().cairo_move_to(cr, 3.5, 0);
        Cairo().cairo_line_to(cr, 3.5, 8);
    }
    if (forward) {
        Cairo().cairo_move_to(cr, 0, 0);
        Cairo().cairo_line_to(cr, 8, 8);
    }
    if (backward) {
        Cairo().cairo_move_to(cr, 0, 8);
        Cairo().cairo_line_to(cr, 8, 0);
    }
    Cairo().cairo_stroke(cr);
    Cairo().cairo_destroy(cr);
    cairo_pattern_t* pattern = Cairo().cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the tile, so this drops only ours.
    Cairo().cairo_surface_destroy(tile);
    Cairo().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    return pattern;
}

Raster RasterFromSurface(cairo_surface_t* surface) {
    Cairo().cairo_surface_flush(surface);
    if (Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return {};
    int width = Cairo().cairo_image_surface_get_width(surface);
    int height = Cairo().cairo_image_surface_get_height(surface);
    Raster raster{width, height, 0};
    const unsigned char* data = Cairo().cairo_image_surface_get_data(surface);
    int stride = Cairo().cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x], a = p >> 24;
            // Zero alpha is left out because the conversion divides by it.
            if (a != 0 && a != 0xFF) {
                // The inverse of the premultiplication, though rounding loses detail: 100 at a =
                // 128 gives 25564 / 128 = 199, where 200 went in. The cap keeps a colour larger
                // than its alpha from spilling into the next channel.
                auto straight = [a](uint32_t v) { return std::min(255u, (v * 255 + a / 2) / a); };
                p = a << 24 | straight(p >> 16 & 0xFF) << 16 | straight(p >> 8 & 0xFF) << 8 |
                    straight(p & 0xFF);
            }
            raster.At(x, y) = p;
            raster.hasAlpha |= a != 0xFF;
        }
    }
    return raster;
}

} // namespace qw
