#include "toolkit/Drawing.h"

#include <algorithm>
#include <cstring>

namespace qw {

namespace {

inline uint32_t Blend(uint32_t dst, uint32_t src) {
    uint32_t a = src >> 24;
    if (a == 255)
        return src;
    if (a == 0)
        return dst;
    uint32_t inv = 255 - a;
    uint32_t rb = ((src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * inv + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t g = ((src & 0x00FF00u) * a + (dst & 0x00FF00u) * inv + 0x008000u) >> 8 & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

} // namespace

void FillRect(PaintTarget& target, const Rect& rect, uint32_t argb) {
    Rect r =
        rect.Intersect(target.clip).Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(&target.screen.At(r.left, y), r.Width(), argb);
}

void DrawRaster(PaintTarget& target, const Raster& raster, Point origin, const Rect& bounds,
                BlendMode mode, uint32_t key) {
    Rect r = Rect::FromSize(origin.x, origin.y, raster.width, raster.height)
                 .Intersect(bounds)
                 .Intersect(target.clip)
                 .Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    if (mode == BlendMode::Alpha && !raster.hasAlpha)
        mode = BlendMode::Opaque;
    key &= 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = raster.pixels.data() + size_t(y - origin.y) * size_t(raster.width) +
                              size_t(r.left - origin.x);
        uint32_t* dst = &target.screen.At(r.left, y);
        int n = r.Width();
        switch (mode) {
        case BlendMode::Opaque:
            std::memcpy(dst, src, size_t(n) * 4);
            break;
        case BlendMode::KeyColour:
            for (int i = 0; i < n; ++i)
                if ((src[i] & 0xFFFFFFu) != key)
                    dst[i] = src[i] | 0xFF000000u;
            break;
        case BlendMode::Alpha:
            for (int i = 0; i < n; ++i)
                dst[i] = Blend(dst[i], src[i]);
            break;
        }
    }
}

void DrawRasterStretched(PaintTarget& target, const Raster& raster, const Rect& dest,
                         const Rect& bounds, BlendMode mode, uint32_t key) {
    if (dest.Empty() || raster.Empty())
        return;
    if (dest.Width() == raster.width && dest.Height() == raster.height) {
        DrawRaster(target, raster, {dest.left, dest.top}, bounds, mode, key);
        return;
    }
    Rect r = dest.Intersect(bounds)
                 .Intersect(target.clip)
                 .Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    if (mode == BlendMode::Alpha && !raster.hasAlpha)
        mode = BlendMode::Opaque;
    key &= 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        int sy = int((int64_t(y - dest.top) * raster.height) / dest.Height());
        uint32_t* dst = &target.screen.At(r.left, y);
        for (int x = r.left; x < r.right; ++x) {
            int sx = int((int64_t(x - dest.left) * raster.width) / dest.Width());
            uint32_t s = raster.At(sx, sy);
            uint32_t& d = dst[x - r.left];
            if (mode == BlendMode::Opaque)
                d = s | 0xFF000000u;
            else if (mode == BlendMode::KeyColour) {
                if ((s & 0xFFFFFFu) != key)
                    d = s | 0xFF000000u;
            } else
                d = Blend(d, s);
        }
    }
}

void DrawCoverage(PaintTarget& target, const uint8_t* coverage, int w, int h, int pitch,
                  Point origin, const Rect& bounds, uint32_t argb) {
    Rect r = Rect::FromSize(origin.x, origin.y, w, h)
                 .Intersect(bounds)
                 .Intersect(target.clip)
                 .Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    uint32_t rgb = argb & 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* c = coverage + size_t(y - origin.y) * pitch + (r.left - origin.x);
        uint32_t* dst = &target.screen.At(r.left, y);
        for (int i = 0; i < r.Width(); ++i)
            if (c[i])
                dst[i] = Blend(dst[i], (uint32_t(c[i]) << 24) | rgb);
    }
}

} // namespace qw
