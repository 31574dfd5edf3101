// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A picture component: draws its picture at its own size from its top-left corner, clipped to
// itself, or centred, or stretched; bitmaps may leave out a key colour.
#include "pictures/TPicture.h"
#include "toolkit/Canvas.h"
#include "toolkit/Control.h"
#include "toolkit/Drawing.h"

#include <optional>

namespace qw {

class TImage : public TControl {
public:
    explicit TImage(TWinControl* parent);

    TPicture& Picture() { return m_picture; }
    const TPicture& Picture() const { return m_picture; }
    // The canvas of the picture's bitmap.
    TCanvas& Canvas() { return m_canvas; }

    bool AutoSize() const { return m_autoSize; }
    // Switching it on sizes the image to its picture at once (0 x 0 without one).
    void SetAutoSize(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    // Fixes the key colour of a transparent bitmap (otherwise its bottom-left pixel).
    void SetTransparentColor(TColor colour);

    // While AutoSize is on the size follows the picture; these then change nothing.
    void SetWidth(int v) override;
    void SetHeight(int v) override;

    // Sets the design values without the side effects of the setters (component creation).
    void InitAutoSize(bool on) { m_autoSize = on; }

    void Paint(PaintTarget& target) const override;
    bool OpaqueCovers(const Rect& screenRect) const override;

private:
    void PictureChanged();
    // How the picture is blended, and where its top-left corner lands on the screen.
    BlendMode Mode(uint32_t& key) const;
    Point Origin() const;

    TPicture m_picture;
    PictureCanvas m_canvas{m_picture};
    bool m_autoSize = false;
    bool m_center = false;
    bool m_stretch = false;
    bool m_transparent = false;
    std::optional<TColor> m_transparentColor;
};

class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent) : TWinControl(parent) {}
};

} // namespace qw
