// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Text rendering: the labels' own face found by name (Windows-style metrics: a negative height
// is the character height in pixels; lines are ascent + descent), and for characters it lacks,
// fallback faces found through fontconfig, shaped with HarfBuzz (see TextLayout.h).
#include "toolkit/Drawing.h"

#include <memory>
#include <string>
#include <string_view>

namespace qw {

struct TFont {
    std::string Name = "Tahoma";
    int Height = -11; // negative: character height in pixels
    TColor Color = clWindowText;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// A face at one pixel size with its fallbacks. Shared and cached; never fails: text no face
// can draw shows the face's placeholder box, and with no font file at all nothing is drawn.
// Lines are laid out once and kept (a bounded cache), so measuring a caption and painting it
// again and again shapes it once.
class FontRenderer {
public:
    static std::shared_ptr<FontRenderer> For(const std::string& name, int height);
    ~FontRenderer();

    int LineHeight() const { return m_ascent + m_descent; }
    int Ascent() const { return m_ascent; }
    // Width in pixels of one line of UTF-8 text, as it is drawn.
    int TextWidth(std::string_view utf8) const;
    // Draws one line with its top-left corner at `origin`, clipped to `bounds`.
    void DrawLine(PaintTarget& target, std::string_view utf8, Point origin, const Rect& bounds,
                  TColor colour) const;
    // The font file that draws `cp`: the own face's, a fallback's, or empty when no installed
    // face has it (then the placeholder box shows).
    std::string FaceFileFor(char32_t cp) const;

    struct Impl;

private:
    FontRenderer() = default;
    std::unique_ptr<Impl> m_impl;
    int m_ascent = 0;
    int m_descent = 0;
};

// Decodes one code point from UTF-8; ill-formed bytes give U+FFFD and advance by one.
char32_t NextCodePoint(std::string_view text, size_t& pos);

} // namespace qw
