// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qw {

namespace {

// Draws solid rectangles, pictures and coverage masks into the framebuffer, touching only pixels
// inside both the target's clip and the screen. Flat and coded pictures are wrapped in row sources
// with matching methods, so the templates DrawRows and DrawRowsStretched serve both. For each row
// these copy, leave out the key colour or mix through Blend, depending on the mode. Coverage masks
// use Blend too, with the mask value as alpha.
inline uint32_t Blend(uint32_t dst, uint32_t src) {
    uint32_t a = src >> 24;
    // The two shortcuts keep the ends exact: the formula below shifts by 8 instead of dividing by
    // 255, so at alpha 0 a destination channel of 255 would come out as 254.
    if (a == 255)
        return src;
    if (a == 0)
        return dst;
    uint32_t inv = 255 - a;
    // Red and blue share one word, 16 bits apart; each sum is at most 255 * 255 + 128 = 65153, so
    // neither spills into the other. The added 0x80 per channel rounds: source 200 over 100 at
    // alpha 128 gives 38428 >> 8 = 150. The shift binds tighter than the mask.
    uint32_t rb = ((src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * inv + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t g = ((src & 0x00FF00u) * a + (dst & 0x00FF00u) * inv + 0x008000u) >> 8 & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

} // namespace

void FillRect(PaintTarget& target, const Rect& rect, uint32_t argb) {
    // The screen bounds are applied as well as the clip, so a clip larger than the framebuffer
    // cannot lead to writes outside it.
    Rect r =
        rect.Intersect(target.clip).Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(&target.screen.At(r.left, y), r.Width(), argb);
}

namespace {

// The rows of a flat picture: pointers into its pixels.
class FlatRows {
public:
    explicit FlatRows(const Raster& raster) : m_raster(raster) {}
    int Width() const { return m_raster.width; }
    int Height() const { return m_raster.height; }
    bool HasAlpha() const { return m_raster.hasAlpha; }
    // Returns a pointer into the raster itself, without copying. The unnamed length only matches
    // the signature that CodedRows needs.
    const uint32_t* Row(int y, int x, int) const {
        return m_raster.pixels.data() + size_t(y) * size_t(m_raster.width) + size_t(x);
    }
    void CopyRow(int y, int x, int n, uint32_t* out) const {
        std::memcpy(out, Row(y, x, n), size_t(n) * 4);
    }

private:
    const Raster& m_raster;
};

// The rows of a coded picture, decoded on demand into a row buffer, or straight onto the screen.
class CodedRows {
public:
    explicit CodedRows(const CodedRaster& picture) : m_picture(picture) {}
    int Width() const { return m_picture.Width(); }
    int Height() const { return m_picture.Height(); }
    bool HasAlpha() const { return m_picture.HasAlpha(); }
    // The result points into a shared buffer that the next call overwrites, so a caller must
    // finish one row before asking for another.
    const uint32_t* Row(int y, int x, int n) {
        if (m_row.size() < size_t(n))
            m_row.resize(size_t(n));
        m_picture.ReadRow(y, x, n, m_row.data());
        return m_row.data();
    }
    // Decodes into the caller's memory, skipping the row buffer.
    void CopyRow(int y, int x, int n, uint32_t* out) const { m_picture.ReadRow(y, x, n, out); }

private:
    const CodedRaster& m_picture;
    std::vector<uint32_t> m_row;
};

template <typename Rows>
void DrawRows(PaintTarget& target, Rows& rows, Point origin, const Rect& bounds, BlendMode mode,
              uint32_t key) {
    // Subtracting the origin from this clipped rectangle gives source coordinates: a picture 10
    // wide at x = -3, clipped at 0, draws 7 pixels from its column 3.
    Rect r = Rect::FromSize(origin.x, origin.y, rows.Width(), rows.Height())
                 .Intersect(bounds)
                 .Intersect(target.clip)
                 .Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    // Without alpha there is nothing to mix, so rows can be copied whole.
    if (mode == BlendMode::Alpha && !rows.HasAlpha())
        mode = BlendMode::Opaque;
    // Drops the key's top byte, as the comparison below masks it off each pixel too.
    key &= 0xFFFFFFu;
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* dst = &target.screen.At(r.left, y);
        if (mode == BlendMode::Opaque) {
            rows.CopyRow(y - origin.y, r.left - origin.x, n, dst);
            continue;
        }
        const uint32_t* src = rows.Row(y - origin.y, r.left - origin.x, n);
        if (mode == BlendMode::KeyColour) {
            for (int i = 0; i < n; ++i)
                if ((src[i] & 0xFFFFFFu) != key)
                    dst[i] = src[i] | 0xFF000000u;
        } else {
            for (int i = 0; i < n; ++i)
                dst[i] = Blend(dst[i], src[i]);
        }
    }
}

template <typename Rows>
void DrawRowsStretched(PaintTarget& target, Rows& rows, const Rect& dest, const Rect& bounds,
                       BlendMode mode, uint32_t key) {
    const int width = rows.Width(), height = rows.Height();
    if (dest.Empty() || width <= 0 || height <= 0)
        return;
    // At equal size no scaling is needed, and DrawRows asks only for the columns inside the clip.
    if (dest.Width() == width && dest.Height() == height) {
        DrawRows(target, rows, {dest.left, dest.top}, bounds, mode, key);
        return;
    }
    Rect r = dest.Intersect(bounds)
                 .Intersect(target.clip)
                 .Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    if (mode == BlendMode::Alpha && !rows.HasAlpha())
        mode = BlendMode::Opaque;
    key &= 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        // Measured from dest, not from the clipped rectangle, so partial repaints pick the same
        // source rows. With 4 rows stretched to 10, offset 5 reads row 2 and offset 9 row 3; the
        // result stays below height. The 64-bit product avoids overflow.
        int sy = int((int64_t(y - dest.top) * height) / dest.Height());
        // Reads the whole row, since the columns picked below are scattered across it.
        const uint32_t* src = rows.Row(sy, 0, width);
        uint32_t* dst = &target.screen.At(r.left, y);
        for (int x = r.left; x < r.right; ++x) {
            int sx = int((int64_t(x - dest.left) * width) / dest.Width());
            uint32_t s = src[sx];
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

} // namespace

void DrawRaster(PaintTarget& target, const Raster& raster, Point origin, const Rect& bounds,
                BlendMode mode, uint32_t key) {
    FlatRows rows(raster);
    DrawRows(target, rows, origin, bounds, mode, key);
}

void DrawRasterStretched(PaintTarget& target, const Raster& raster, const Rect& dest,
                         const Rect& bounds, BlendMode mode, uint32_t key) {
    FlatRows rows(raster);
    DrawRowsStretched(target, rows, dest, bounds, mode, key);
}

void DrawCodedRaster(PaintTarget& target, const CodedRaster& picture, Point origin,
                     const Rect& bounds, BlendMode mode, uint32_t key) {
    // One wrapper serves the whole call, so its row buffer is reused from row to row.
    CodedRows rows(picture);
    DrawRows(target, rows, origin, bounds, mode, key);
}

void DrawCodedRasterStretched(PaintTarget& target, const CodedRaster& picture, const Rect& dest,
                              const Rect& bounds, BlendMode mode, uint32_t key) {
    CodedRows rows(picture);
    DrawRowsStretched(target, rows, dest, bounds, mode, key);
}

void DrawCoverage(PaintTarget& target, const uint8_t* coverage, int w, int h, int pitch,
                  Point origin, const Rect& bounds, uint32_t argb) {
    Rect r = Rect::FromSize(origin.x, origin.y, w, h)
                 .Intersect(bounds)
                 .Intersect(target.clip)
                 .Intersect({0, 0, target.screen.width, target.screen.height});
    if (r.Empty())
        return;
    // The top byte of argb is dropped, because the mask supplies the alpha.
    uint32_t rgb = argb & 0xFFFFFFu;
    for (int y = r.top; y < r.bottom; ++y) {
        // Rows are pitch bytes apart, which may differ from w; when the clip starts 2 pixels right
        // of the origin, reading starts at mask column 2.
        const uint8_t* c = coverage + size_t(y - origin.y) * pitch + (r.left - origin.x);
        uint32_t* dst = &target.screen.At(r.left, y);
        for (int i = 0; i < r.Width(); ++i)
            if (c[i])
                dst[i] = Blend(dst[i], (uint32_t(c[i]) << 24) | rgb);
    }
}

} // namespace qw
