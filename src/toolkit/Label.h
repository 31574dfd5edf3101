// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A text component: its caption in its font, lines separated by CR LF; with AutoSize it takes
// the size of its text, keeping its left edge; an empty caption is one blank wide.
#include "toolkit/Canvas.h"
#include "toolkit/Control.h"
#include "toolkit/Font.h"

#include <string>
#include <vector>

namespace qw {

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    const TFont& Font() const { return m_font; }
    void SetFont(const TFont& font);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    TColor Color() const { return m_color; }
    void SetColor(TColor c);

    // Paints the label's area on the screen at once (with everything else pending).
    void Repaint();
    // The label as the screen shows it: pixel reads and writes within its rectangle.
    TCanvas& Canvas() { return m_canvas; }

    // The caption's lines (split at CR LF).
    std::vector<std::string> Lines() const;
    int LineHeight() const;

    void Paint(PaintTarget& target) const override;

private:
    void AdjustSize();

    std::string m_caption;
    TFont m_font;
    bool m_autoSize = true;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    bool m_transparent = false;
    TColor m_color = clBtnFace;
    ScreenCanvas m_canvas{*this};
};

} // namespace qw
