// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Image.h"

#include "toolkit/Drawing.h"

#include <algorithm>

namespace qw {

// Shows a picture inside the control's rectangle at its own size, centred or stretched. A change
// of the picture reaches PictureChanged through the OnChange hook, which resizes the control when
// AutoSize is on and asks for a repaint. Mode chooses the blending and Origin the top-left corner;
// Paint and OpaqueCovers both use them, so what is reported as covered matches what is drawn.
TImage::TImage(TWinControl* parent) : TControl(parent) {
    m_picture.OnChange = [this] { PictureChanged(); };
}

void TImage::PictureChanged() {
    // An emptied picture keeps the last size rather than shrinking the control to nothing.
    if (m_autoSize && !m_picture.Empty())
        SetBounds(m_left, m_top, m_picture.Width(), m_picture.Height());
    Invalidate();
}

void TImage::SetAutoSize(bool on) {
    if (on == m_autoSize)
        return;
    m_autoSize = on;
    if (on)
        SetBounds(m_left, m_top, m_picture.Width(), m_picture.Height());
}

void TImage::SetCenter(bool on) {
    if (on == m_center)
        return;
    m_center = on;
    Invalidate();
}

void TImage::SetStretch(bool on) {
    if (on == m_stretch)
        return;
    m_stretch = on;
    Invalidate();
}

void TImage::SetTransparent(bool on) {
    if (on == m_transparent)
        return;
    m_transparent = on;
    Invalidate();
}

void TImage::SetTransparentColor(TColor colour) {
    m_transparentColor = colour;
    Invalidate();
}

void TImage::SetWidth(int v) {
    // Ignored under AutoSize; PictureChanged sizes through SetBounds instead.
    if (!m_autoSize)
        TControl::SetWidth(v);
}

void TImage::SetHeight(int v) {
    if (!m_autoSize)
        TControl::SetHeight(v);
}

BlendMode TImage::Mode(uint32_t& key) const {
    key = 0;
    switch (m_picture.Format()) {
    case PictureFormat::Jpeg:
    case PictureFormat::None:
        return BlendMode::Opaque;
    case PictureFormat::Bitmap:
        // Without decoded pixels there is no corner pixel to read, so the bitmap counts as opaque.
        if (!m_transparent || !m_picture.Pixels())
            return BlendMode::Opaque;
        if (m_transparentColor) {
            key = ToArgb(*m_transparentColor);
        } else {
            const Raster& raster = *m_picture.Pixels();
            // Row height - 1 is the bottom one: row 15 of a 16-row bitmap.
            key = raster.At(0, raster.height - 1);
        }
        return BlendMode::KeyColour;
    case PictureFormat::Png:
    case PictureFormat::Icon:
    case PictureFormat::Metafile:
        return m_picture.HasAlpha() ? BlendMode::Alpha : BlendMode::Opaque;
    }
    return BlendMode::Opaque;
}

Point TImage::Origin() const {
    Rect self = ScreenRect();
    Point origin{self.left, self.top};
    if (m_center && !m_stretch) {
        // A 40-pixel picture in a 100-pixel control moves right by 30; a 140-pixel one moves left
        // by 20 and is clipped on both sides.
        origin.x += (m_width - m_picture.Width()) / 2;
        origin.y += (m_height - m_picture.Height()) / 2;
    }
    return origin;
}

bool TImage::OpaqueCovers(const Rect& screenRect) const {
    if (!m_visible || m_picture.Empty())
        return false;
    uint32_t key;
    // Keyed or alpha pictures may let what lies behind show through, so they never count as
    // covering.
    if (Mode(key) != BlendMode::Opaque)
        return false;
    Rect self = ScreenRect();
    if (const PartialRaster* held = m_picture.Parts()) {
        // Only where one part is drawn (never stretched: a part is not the whole).
        const Point o = Origin();
        // One part must hold the whole rectangle; two parts that fill it only together do not
        // count.
        return std::any_of(held->parts.begin(), held->parts.end(), [&](const RasterPart& part) {
            Rect drawn =
                Rect::FromSize(o.x + part.x, o.y + part.y, part.raster.width, part.raster.height)
                    .Intersect(self);
            return drawn.Intersect(screenRect) == screenRect;
        });
    }
    Rect drawn = self;
    if (!m_stretch) {
        Point o = Origin();
        drawn = Rect::FromSize(o.x, o.y, m_picture.Width(), m_picture.Height()).Intersect(self);
    }
    // The intersection equals screenRect only when it lies wholly inside: with drawn spanning 0 to
    // 100, 20 to 50 passes, while 80 to 120 is cut to 80 to 100 and fails.
    return drawn.Intersect(screenRect) == screenRect;
}

void TImage::Paint(PaintTarget& target) const {
    if (m_picture.Empty())
        return;
    Rect self = ScreenRect();
    uint32_t key = 0;
    BlendMode mode = Mode(key);
    if (const CodedRaster* coded = m_picture.Coded()) {
        if (m_stretch)
            DrawCodedRasterStretched(target, *coded, self, self, mode, key);
        else
            DrawCodedRaster(target, *coded, Origin(), self, mode, key);
        return;
    }
    if (const PartialRaster* held = m_picture.Parts()) {
        // Each part where it lies in the whole picture; what no part holds is never on screen.
        const Point o = Origin();
        for (const RasterPart& part : held->parts)
            DrawRaster(target, part.raster, {o.x + part.x, o.y + part.y}, self, mode, key);
        return;
    }
    // Reached only when the picture is neither coded nor held in parts, so the decoded raster is
    // what remains to draw.
    const Raster& raster = *m_picture.Pixels();
    if (m_stretch)
        DrawRasterStretched(target, raster, self, self, mode, key);
    else
        DrawRaster(target, raster, Origin(), self, mode, key);
}

} // namespace qw
