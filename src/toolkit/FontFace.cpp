// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/FontFace.h"

#include "toolkit/HarfBuzzCalls.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace qw {

namespace {

// Turns one font file at one pixel size into drawn glyphs and a shaping font. A FreeType library
// shared by the whole program loads the face when Open succeeds; the constructor is private, so
// Open is the way to get an object. Glyph renders on demand into a cache, while Shaper builds a
// separate HarfBuzz font from the same file path and index on its first call. The destructor
// releases both.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

} // namespace

std::unique_ptr<FontFace> FontFace::Open(const std::string& file, int index, int pixels,
                                         Hinting hinting) {
    FT_Library lib = Library();
    FT_Face face = nullptr;
    // FreeType maps the file rather than reading it: a large collection costs only the pages
    // that are touched.
    if (!lib || file.empty() || FT_New_Face(lib, file.c_str(), index, &face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. Once m_face is set, the
    // destructor owns the FreeType face.
    std::unique_ptr<FontFace> f(new FontFace());
    f->m_file = file;
    f->m_index = index;
    f->m_pixels = pixels;
    f->m_hinting = hinting;
    f->m_face = face;
    return f;
}

FontFace::~FontFace() {
    // Null when nothing was ever shaped in this face.
    if (m_shaper)
        HarfBuzz().hb_font_destroy(m_shaper);
    if (m_face)
        FT_Done_Face(m_face);
}

uint32_t FontFace::GlyphIndex(char32_t cp) const {
    return FT_Get_Char_Index(m_face, FT_ULong(cp));
}

const GlyphBitmap& FontFace::Glyph(uint32_t glyphIndex) {
    auto it = m_glyphs.find(glyphIndex);
    if (it != m_glyphs.end())
        return it->second;
    GlyphBitmap g;
    const FT_Int32 target =
        m_hinting == Hinting::Full ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_LIGHT;
    // When loading fails, the empty glyph is still cached: advance 0, no pixels and no second
    // attempt.
    if (FT_Load_Glyph(m_face, glyphIndex, FT_LOAD_RENDER | target) == 0) {
        FT_GlyphSlot slot = m_face->glyph;
        // Rounds 26.6 fixed point to whole pixels: 480 (7.5 pixels) plus 32 is 512, which gives 8.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.rows = int(slot->bitmap.rows);
        g.coverage.resize(size_t(g.width) * size_t(g.rows));
        // Faces with embedded strikes (Tahoma at small sizes) give one bit a pixel.
        const bool mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        // Source rows lie pitch bytes apart, but coverage is packed at width. In a one-bit row, x
        // = 10 reads byte 1, bit 5.
        for (int y = 0; y < g.rows; ++y) {
            const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            for (int x = 0; x < g.width; ++x)
                g.coverage[size_t(y) * size_t(g.width) + size_t(x)] =
                    mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        }
    }
    return m_glyphs.emplace(glyphIndex, std::move(g)).first->second;
}

hb_font_t* FontFace::Shaper() {
    if (m_shaper)
        return m_shaper;
    // The shaper reads the tables from its own mapping of the file; nothing is copied.
    hb_blob_t* blob = HarfBuzz().hb_blob_create_from_file_or_fail(m_file.c_str());
    hb_face_t* face = HarfBuzz().hb_face_create(blob, unsigned(m_index));
    m_shaper = HarfBuzz().hb_font_create(face);
    // The font holds its own reference to the face, and the face to the blob, so m_shaper keeps
    // both alive.
    HarfBuzz().hb_face_destroy(face);
    HarfBuzz().hb_blob_destroy(blob);
    // Positions in 26.6 pixels.
    HarfBuzz().hb_font_set_scale(m_shaper, m_pixels * 64, m_pixels * 64);
    HarfBuzz().hb_font_set_ppem(m_shaper, unsigned(m_pixels), unsigned(m_pixels));
    return m_shaper;
}

} // namespace qw
