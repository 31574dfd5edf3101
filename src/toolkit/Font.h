#pragma once
// Text rendering with FreeType: faces found by name among the system's fonts, Windows-style
// metrics (a negative height is the character height in pixels; lines are ascent + descent).
#include "toolkit/Drawing.h"

#include <memory>
#include <string>
#include <string_view>

namespace qw {

class FontFace;

struct TFont {
    std::string Name = "Tahoma";
    int Height = -11; // negative: character height in pixels
    TColor Color = clWindowText;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// A face at one pixel size. Shared and cached; never fails: when no font file can be found it
// measures and draws nothing.
class FontRenderer {
public:
    static std::shared_ptr<FontRenderer> For(const std::string& name, int height);
    ~FontRenderer();

    int LineHeight() const { return m_ascent + m_descent; }
    int Ascent() const { return m_ascent; }
    // Width in pixels of one line of UTF-8 text.
    int TextWidth(std::string_view utf8) const;
    // Draws one line with its top-left corner at `origin`, clipped to `bounds`.
    void DrawLine(PaintTarget& target, std::string_view utf8, Point origin, const Rect& bounds,
                  TColor colour) const;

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
