// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Canvas.h"

#include "pictures/TPicture.h"
#include "toolkit/Application.h"
#include "toolkit/Control.h"
#include "toolkit/Drawing.h"
#include "toolkit/Form.h"

namespace qw {

// Reads and writes pixels on two kinds of surface, a picture's raster and the composed screen
// image, and copies blocks between surfaces. Picture writes fetch the mutable raster, alter it,
// then call Changed on the picture. Screen writes go into the compositor's framebuffer and are
// recorded with NoteDirectWrite, so that the next present includes them. Single-pixel screen
// access first passes through ToScreen, which turns control coordinates into screen ones and
// refuses points that are out of range or covered.
int PictureCanvas::Width() const {
    return m_picture.Width();
}
int PictureCanvas::Height() const {
    return m_picture.Height();
}

TColor PictureCanvas::Pixel(int x, int y) const {
    const Raster* r = m_picture.Pixels();
    if (!r || x < 0 || y < 0 || x >= r->width || y >= r->height)
        return CLR_INVALID;
    return FromArgb(r->At(x, y));
}

void PictureCanvas::SetPixel(int x, int y, TColor colour) {
    Raster* r = m_picture.MutablePixels();
    if (!r || x < 0 || y < 0 || x >= r->width || y >= r->height)
        return;
    r->At(x, y) = ToArgb(colour);
    m_picture.Changed();
}

void PictureCanvas::FillRect(const Rect& rect) {
    Raster* r = m_picture.MutablePixels();
    if (!r)
        return;
    // Clipping first keeps the loops inside the raster: {-5, -5, 3, 3} becomes {0, 0, 3, 3}, nine
    // pixels.
    Rect c = rect.Intersect({0, 0, r->width, r->height});
    if (c.Empty())
        return;
    uint32_t argb = ToArgb(BrushColor);
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x)
            r->At(x, y) = argb;
    m_picture.Changed();
}

int ScreenCanvas::Width() const {
    return m_control.Width();
}
int ScreenCanvas::Height() const {
    return m_control.Height();
}

namespace {

// Whether a window lies over `control` at screen point p: a visible windowed control stacked
// above it inside one of its parents, or a shown top-level window above its form. A control's
// canvas draws on its window's surface, so what such a window shows there is out of reach.
bool CoveredByWindow(const TControl& control, Point p) {
    // Climbs one level at a time, since a window may cover the control directly or cover one of
    // its ancestors.
    for (const TControl* c = &control; c->Parent(); c = c->Parent()) {
        // From the top down, a covering window is met before the control itself.
        const TControl* first = c->Parent()->TopmostChild([&](const TControl& s) {
            return &s == c || (s.IsWindowed() && s.Visible() && s.ScreenRect().Contains(p));
        });
        if (first != c)
            return true;
    }
    bool above = false;
    // Relies on the forms running bottom to top: `above` turns true only once the control's own
    // form has been passed, so that form never counts as covering itself.
    for (const TForm* form : Application->ShownForms()) {
        if (above && form->ScreenRect().Contains(p))
            return true;
        above = above || form == control.Form();
    }
    return false;
}

} // namespace

bool ScreenCanvas::ToScreen(int x, int y, Point& screen) const {
    if (!Application || x < 0 || y < 0 || x >= m_control.Width() || y >= m_control.Height())
        return false;
    Rect r = m_control.ScreenRect();
    screen = {r.left + x, r.top + y};
    // A control may reach past the screen: at left -10, x = 4 lands on -6 and is refused.
    return screen.x >= 0 && screen.y >= 0 && screen.x < kScreenWidth && screen.y < kScreenHeight &&
           !CoveredByWindow(m_control, screen);
}

TColor ScreenCanvas::Pixel(int x, int y) const {
    Point p;
    if (!ToScreen(x, y, p))
        return CLR_INVALID;
    return FromArgb(Application->GetCompositor().Screen().At(p.x, p.y));
}

void ScreenCanvas::SetPixel(int x, int y, TColor colour) {
    Point p;
    if (!ToScreen(x, y, p))
        return;
    Application->GetCompositor().Screen().At(p.x, p.y) = ToArgb(colour);
    // Puts the pixel in the next present without marking it for recomposition, which would paint
    // over it.
    Application->GetCompositor().NoteDirectWrite(Rect::FromSize(p.x, p.y, 1, 1));
}

void ScreenCanvas::FillRect(const Rect& rect) {
    if (!Application)
        return;
    Rect r = m_control.ScreenRect();
    // Moves the rectangle from control to screen coordinates, then clips it to the control: at
    // (100, 50), {10, 10, 20, 20} becomes {110, 60, 120, 70}.
    Rect c = rect.Offset(r.left, r.top).Intersect(r);
    PaintTarget target{Application->GetCompositor().Screen(), c};
    qw::FillRect(target, c, ToArgb(BrushColor));
    Application->GetCompositor().NoteDirectWrite(c);
}

bool BitBlt(TCanvas& dst, int x, int y, int w, int h, const TCanvas& src, int sx, int sy,
            uint32_t rop) {
    if (rop != SRCCOPY || w <= 0 || h <= 0)
        return false;
    auto* dstPic = dynamic_cast<PictureCanvas*>(&dst);
    auto* srcPic = dynamic_cast<const PictureCanvas*>(&src);
    // A source picture without pixels takes the general path, where each read gives CLR_INVALID
    // and nothing is written.
    if (dstPic && srcPic && srcPic->Picture().Pixels()) {
        // Fast path between two pictures: one copy, one repaint.
        const Raster& s = *srcPic->Picture().Pixels();
        Raster* d = dstPic->Picture().MutablePixels();
        if (!d)
            return true;
        for (int j = 0; j < h; ++j) {
            int syy = sy + j, dy = y + j;
            if (syy < 0 || syy >= s.height || dy < 0 || dy >= d->height)
                continue;
            for (int i = 0; i < w; ++i) {
                // Columns are clipped singly, so offsets stay paired: with sx = -2, i = 0 and 1
                // are skipped and source column 0 lands at x + 2.
                int sxx = sx + i, dx = x + i;
                if (sxx < 0 || sxx >= s.width || dx < 0 || dx >= d->width)
                    continue;
                // Copied pixels become fully opaque whatever alpha the source held.
                d->At(dx, dy) = s.At(sxx, syy) | 0xFF000000u;
            }
        }
        dstPic->Picture().Changed();
        return true;
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            TColor c = src.Pixel(sx + i, sy + j);
            if (c != CLR_INVALID)
                dst.SetPixel(x + i, y + j, c);
        }
    return true;
}

} // namespace qw
