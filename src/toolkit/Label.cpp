// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Label.h"

#include "toolkit/Application.h"

#include <algorithm>

namespace qw {

// Shows a caption as lines split at CR LF and, while auto-size is on, fits the control to them.
// Changing the caption or font measures through AdjustSize and then invalidates. Paint splits the
// caption with the same Lines and uses the same cached renderer, so the fitted size agrees with
// the drawn text.
TLabel::TLabel(TWinControl* parent) : TControl(parent) {}

std::vector<std::string> TLabel::Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t at = m_caption.find("\r\n", start);
        if (at == std::string::npos) {
            // The rest is kept even when empty: "A\r\n" gives "A" and "", and an empty caption
            // gives one empty line, so the line count is at least 1.
            lines.push_back(m_caption.substr(start));
            return lines;
        }
        lines.push_back(m_caption.substr(start, at - start));
        start = at + 2;
    }
}

int TLabel::LineHeight() const {
    return FontRenderer::For(m_font.Name, m_font.Height)->LineHeight();
}

void TLabel::AdjustSize() {
    if (!m_autoSize)
        return;
    auto font = FontRenderer::For(m_font.Name, m_font.Height);
    int width = 0;
    std::vector<std::string> lines = Lines();
    for (const std::string& line : lines)
        width = std::max(width, font->TextWidth(line));
    // An empty caption is measured as one blank, so the label stays a line that can be pressed.
    if (m_caption.empty())
        width = font->TextWidth(" ");
    // The width is that of the widest line; three lines at a line height of 13 make the label 39
    // pixels high.
    SetBounds(m_left, m_top, width, int(lines.size()) * font->LineHeight());
}

void TLabel::SetCaption(const std::string& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    AdjustSize();
    // Needed even after AdjustSize, which does nothing with auto-size off and may arrive at the
    // same bounds for a different text.
    Invalidate();
}

void TLabel::SetFont(const TFont& font) {
    if (font == m_font)
        return;
    m_font = font;
    AdjustSize();
    Invalidate();
}

void TLabel::SetAutoSize(bool on) {
    if (on == m_autoSize)
        return;
    m_autoSize = on;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment a) {
    if (a == m_alignment)
        return;
    m_alignment = a;
    Invalidate();
}

void TLabel::SetTransparent(bool on) {
    if (on == m_transparent)
        return;
    m_transparent = on;
    Invalidate();
}

void TLabel::SetColor(TColor c) {
    if (c == m_color)
        return;
    m_color = c;
    Invalidate();
}

void TLabel::Repaint() {
    if (!Application)
        return;
    Invalidate();
    // Composes the pending areas at once, so the new look does not wait for a later pass.
    Application->GetCompositor().ComposePending();
}

void TLabel::Paint(PaintTarget& target) const {
    Rect self = ScreenRect();
    if (!m_transparent)
        FillRect(target, self, ToArgb(m_color));
    auto font = FontRenderer::For(m_font.Name, m_font.Height);
    int y = self.top;
    for (const std::string& line : Lines()) {
        // y only grows, so once a line starts below the label or the clip, no later one can show.
        if (y >= self.bottom || y >= target.clip.bottom)
            break;
        int x = self.left;
        if (m_alignment != TAlignment::taLeftJustify) {
            int w = font->TextWidth(line);
            // With a width of 100 and a line of 60, centring adds 20 and right alignment 40. A
            // wider line gives a negative offset and is clipped at the label's edge.
            x += m_alignment == TAlignment::taCenter ? (m_width - w) / 2 : m_width - w;
        }
        // Lines wholly above the clip are not drawn, but y still advances so the following ones
        // keep their place.
        if (y + font->LineHeight() > target.clip.top)
            font->DrawLine(target, line, {x, y}, self, m_font.Color);
        y += font->LineHeight();
    }
}

} // namespace qw
