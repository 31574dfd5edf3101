// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One font file's face at one pixel size: FreeType draws its glyphs, HarfBuzz shapes text in it.
// Used by the text layout; owned by the font renderer (the labels' own face) or by the fallback
// faces' registry, and never freed before the program ends, so glyph references stay valid.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace qw {

// A glyph as it is drawn: a coverage mask (0..255 a pixel, row-major) placed `left` pixels
// right of the pen and `top` pixels above the baseline, and the pen's advance in pixels.
struct GlyphBitmap {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

enum class Hinting {
    Full,  // the labels' own face, as it has always been drawn (Tahoma's embedded strikes)
    Light, // fallback faces: vertical hinting only, so shaped positions stay true
};

class FontFace {
public:
    // Opens face `index` of `file` at `pixels` pixels an em; null when FreeType cannot read it.
    static std::unique_ptr<FontFace> Open(const std::string& file, int index, int pixels,
                                          Hinting hinting);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& File() const { return m_file; }
    int Pixels() const { return m_pixels; }
    // The glyph for `cp` in the face's character map; 0 (the face's placeholder) when missing.
    uint32_t GlyphIndex(char32_t cp) const;
    bool Has(char32_t cp) const { return GlyphIndex(cp) != 0; }
    // The drawn glyph, rendered on first use and kept.
    const GlyphBitmap& Glyph(uint32_t glyphIndex);
    // The face's shaper (created on first use; the file is mapped, not read).
    hb_font_t* Shaper();
    FT_FaceRec_* Ft() const { return m_face; }

private:
    FontFace() = default;

    std::string m_file;
    int m_index = 0;
    int m_pixels = 0;
    Hinting m_hinting = Hinting::Full;
    FT_FaceRec_* m_face = nullptr;
    hb_font_t* m_shaper = nullptr;
    std::unordered_map<uint32_t, GlyphBitmap> m_glyphs;
};

} // namespace qw
