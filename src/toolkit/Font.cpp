// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Font.h"

#include "system/FileReading.h"
#include "system/FolderEntries.h"
#include "system/FontFiles.h"
#include "toolkit/FontFace.h"
#include "toolkit/FontFallback.h"
#include "toolkit/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace qw {

namespace {

// Turns a face name and height into a shared renderer that measures and draws single lines of
// UTF-8 text. For finds and opens the font file, then derives the ascent and descent that place
// the baseline. TextWidth and DrawLine go through one layout cache, so a line measured first is
// painted without being laid out again.
std::string FindFontFile(const std::string& name) {
    // The program's own copy of a face (a name alone) comes first where it carries one.
    const std::string carried = CarriedFontFolder();
    for (std::string p : FontFileCandidates(name)) {
        if (RootLength(p) == 0) {
            if (carried.empty())
                continue;
            p = carried + p;
        }
        if (files::Readable(p))
            return p;
    }
    return {};
}

// Lines laid out and kept; a caption's lines are measured and then painted many times.
constexpr size_t kLayoutCacheLines = 1024;

} // namespace

struct FontRenderer::Impl {
    std::unique_ptr<FontFace> face;
    int pixels = 0;
    mutable std::unordered_map<std::string, LineLayout> layouts;

    // The returned reference holds until a later call finds the cache full and empties it, so use
    // it before laying out another line.
    const LineLayout& Layout(std::string_view utf8) const {
        std::string key(utf8);
        if (auto it = layouts.find(key); it != layouts.end())
            return it->second;
        if (layouts.size() >= kLayoutCacheLines)
            layouts.clear();
        LineLayout line = LayOutLine(utf8, face.get(), pixels);
        return layouts.emplace(std::move(key), std::move(line)).first->second;
    }
};

FontRenderer::~FontRenderer() = default;

// Only the size of `height` counts for the pixels: -16 and 16 both give 16, though each has its
// own cache entry, and 0 gives 1.
std::shared_ptr<FontRenderer> FontRenderer::For(const std::string& name, int height) {
    static std::map<std::pair<std::string, int>, std::shared_ptr<FontRenderer>> cache;
    auto key = std::make_pair(name, height);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::shared_ptr<FontRenderer> font(new FontRenderer());
    font->m_impl = std::make_unique<Impl>();
    const int pixels = std::max(1, std::abs(height));
    font->m_impl->pixels = pixels;
    font->m_impl->face = FontFace::Open(FindFontFile(name), 0, pixels, Hinting::Full);
    if (FontFace* f = font->m_impl->face.get()) {
        FT_Face face = f->Ft();
        // Windows metrics: the OS/2 table's win ascent and descent at this size.
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        double upem = face->units_per_EM ? face->units_per_EM : 2048;
        double asc = os2 ? os2->usWinAscent : face->ascender;
        // FreeType's descender is negative below the baseline while the OS/2 value is positive,
        // hence the sign change.
        double desc = os2 ? os2->usWinDescent : -face->descender;
        // Scales font units to pixels: an ascent of 1854 at 2048 units per em and 16 pixels is
        // 14.48, rounded to 14.
        font->m_ascent = int(std::lround(asc * pixels / upem));
        font->m_descent = int(std::lround(desc * pixels / upem));
    } else {
        font->m_ascent = pixels;
        font->m_descent = 2;
    }
    // A renderer whose face did not open is kept too, so the files are not searched again for it.
    cache.emplace(key, font);
    return font;
}

// Needs `pos` inside `s`. Each call moves `pos` forward by at least one byte, so a loop over the
// text ends; ill-formed input gives U+FFFD and skips a single byte, and decoding resumes at the
// next.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits; each following byte adds six. E2 82 AC starts as 2,
    // becomes 0x82, then 0x20AC.
    char32_t cp = c & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point for each length, indexed by `len`: C0 80 decodes to 0, below 0x80, and
    // is refused as overlong.
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += size_t(len);
    return cp;
}

int FontRenderer::TextWidth(std::string_view utf8) const {
    return m_impl->Layout(utf8).width;
}

void FontRenderer::DrawLine(PaintTarget& target, std::string_view utf8, Point origin,
                            const Rect& bounds, TColor colour) const {
    const LineLayout& line = m_impl->Layout(utf8);
    const int baseline = origin.y + m_ascent;
    const uint32_t argb = ToArgb(colour);
    const int right = std::min(bounds.right, target.clip.right);
    for (const PlacedGlyph& p : line.glyphs) {
        const int x = origin.x + p.x;
        if (x >= right)
            continue; // right-to-left runs may come back within reach
        const GlyphBitmap& g = *p.glyph;
        DrawCoverage(target, g.coverage.data(), g.width, g.rows, g.width, {x, baseline + p.y},
                     bounds, argb);
    }
}

// The renderer's own face is asked first, then the fallback at the same pixel size; empty when
// neither offers a face.
std::string FontRenderer::FaceFileFor(char32_t cp) const {
    if (m_impl->face && m_impl->face->Has(cp))
        return m_impl->face->File();
    const char32_t cps[] = {cp};
    FontFace* f = FontFallback::Instance().FaceFor(cps, m_impl->pixels);
    return f ? f->File() : std::string();
}

} // namespace qw
