// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pixel surfaces: the bitmap of an image's picture, or what a control shows on the screen.
#include "toolkit/Types.h"

namespace qw {

class TPicture;
class TControl;

class TCanvas {
public:
    virtual ~TCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The colour at (x, y); CLR_INVALID outside the surface.
    virtual TColor Pixel(int x, int y) const = 0;
    // Writes one pixel; nothing happens outside the surface.
    virtual void SetPixel(int x, int y, TColor colour) = 0;
    // Fills with BrushColor, clipped to the surface.
    virtual void FillRect(const Rect& rect) = 0;

    TColor BrushColor = clWhite;
};

// The canvas of an image's picture. Writes change the picture and repaint the image.
class PictureCanvas : public TCanvas {
public:
    explicit PictureCanvas(TPicture& picture) : m_picture(picture) {}
    int Width() const override;
    int Height() const override;
    TColor Pixel(int x, int y) const override;
    void SetPixel(int x, int y, TColor colour) override;
    void FillRect(const Rect& rect) override;
    TPicture& Picture() const { return m_picture; }

private:
    TPicture& m_picture;
};

// The canvas of a control as the screen shows it: reads and writes go to the screen image
// within the control's rectangle, and last until that area is next recomposed. Where a window
// lies over the control, reads give CLR_INVALID and writes do nothing.
class ScreenCanvas : public TCanvas {
public:
    explicit ScreenCanvas(const TControl& control) : m_control(control) {}
    int Width() const override;
    int Height() const override;
    TColor Pixel(int x, int y) const override;
    void SetPixel(int x, int y, TColor colour) override;
    void FillRect(const Rect& rect) override;

private:
    bool ToScreen(int x, int y, Point& screen) const;
    const TControl& m_control;
};

constexpr uint32_t SRCCOPY = 0x00CC0020;

// Copies a w x h block from `src` at (sx, sy) to `dst` at (x, y). Source pixels outside the
// source surface leave the destination unchanged. Only SRCCOPY is supported.
bool BitBlt(TCanvas& dst, int x, int y, int w, int h, const TCanvas& src, int sx, int sy,
            uint32_t rop);

} // namespace qw
