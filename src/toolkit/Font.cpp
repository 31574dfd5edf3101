#include "toolkit/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <mutex>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace qw {

namespace {

std::string FindFontFile(const std::string& name) {
    static const std::map<std::string, std::vector<std::string>> kCandidates = {
        {"Tahoma",
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"}},
        {"MS Sans Serif", {"/usr/share/wine/fonts/tahoma.ttf"}},
    };
    std::vector<std::string> paths;
    if (auto it = kCandidates.find(name); it != kCandidates.end())
        paths = it->second;
    paths.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const std::string& p : paths)
        if (access(p.c_str(), R_OK) == 0)
            return p;
    return {};
}

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

} // namespace

struct FontRenderer::Impl {
    FT_Face face = nullptr;
    mutable std::unordered_map<char32_t, Glyph> glyphs;

    const Glyph& GlyphFor(char32_t cp) const {
        auto it = glyphs.find(cp);
        if (it != glyphs.end())
            return it->second;
        Glyph g;
        if (face && FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
            FT_GlyphSlot slot = face->glyph;
            g.advance = int((slot->advance.x + 32) >> 6);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(slot->bitmap.width);
            g.rows = int(slot->bitmap.rows);
            g.coverage.resize(size_t(g.width) * g.rows);
            // Faces with embedded strikes (Tahoma at small sizes) give one bit a pixel.
            const bool mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            for (int y = 0; y < g.rows; ++y) {
                const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
                for (int x = 0; x < g.width; ++x)
                    g.coverage[size_t(y) * g.width + x] =
                        mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
            }
        }
        return glyphs.emplace(cp, std::move(g)).first->second;
    }
};

FontRenderer::~FontRenderer() {
    if (m_impl && m_impl->face)
        FT_Done_Face(m_impl->face);
}

std::shared_ptr<FontRenderer> FontRenderer::For(const std::string& name, int height) {
    static std::map<std::pair<std::string, int>, std::shared_ptr<FontRenderer>> cache;
    auto key = std::make_pair(name, height);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::shared_ptr<FontRenderer> font(new FontRenderer());
    font->m_impl = std::make_unique<Impl>();
    int pixels = std::max(1, std::abs(height));
    std::string file = FindFontFile(name);
    FT_Library lib = Library();
    if (lib && !file.empty() && FT_New_Face(lib, file.c_str(), 0, &font->m_impl->face) == 0) {
        FT_Face face = font->m_impl->face;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        // Windows metrics: the OS/2 table's win ascent and descent at this size.
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        double upem = face->units_per_EM ? face->units_per_EM : 2048;
        double asc = os2 ? os2->usWinAscent : face->ascender;
        double desc = os2 ? os2->usWinDescent : -face->descender;
        font->m_ascent = int(std::lround(asc * pixels / upem));
        font->m_descent = int(std::lround(desc * pixels / upem));
    } else {
        font->m_impl->face = nullptr;
        font->m_ascent = pixels;
        font->m_descent = 2;
    }
    cache.emplace(key, font);
    return font;
}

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
    char32_t cp = c & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += size_t(len);
    return cp;
}

int FontRenderer::TextWidth(std::string_view utf8) const {
    int width = 0;
    for (size_t pos = 0; pos < utf8.size();)
        width += m_impl->GlyphFor(NextCodePoint(utf8, pos)).advance;
    return width;
}

void FontRenderer::DrawLine(PaintTarget& target, std::string_view utf8, Point origin,
                            const Rect& bounds, TColor colour) const {
    int x = origin.x;
    int baseline = origin.y + m_ascent;
    uint32_t argb = ToArgb(colour);
    for (size_t pos = 0; pos < utf8.size();) {
        const Glyph& g = m_impl->GlyphFor(NextCodePoint(utf8, pos));
        if (!g.coverage.empty())
            DrawCoverage(target, g.coverage.data(), g.width, g.rows, g.width,
                         {x + g.left, baseline - g.top}, bounds, argb);
        x += g.advance;
        if (x > bounds.right && x > target.clip.right)
            break;
    }
}

} // namespace qw
