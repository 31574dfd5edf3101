// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/TextLayout.h"

#include "toolkit/Font.h"
#include "toolkit/FontFallback.h"
#include "toolkit/HarfBuzzCalls.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>

namespace qw {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kZeroWidthNoBreakSpace = 0xFEFF; // boundary-neutral for the bidi algorithm

// Logical code point range [begin, end).
struct Range {
    size_t begin;
    size_t end;
};

struct Run : Range {
    bool rtl;
};

// Consecutive clusters drawn alike: from one face, either glyph by glyph (`simple`) or shaped.
// A null face draws nothing (an invisible format character no face needs to hold).
struct Segment : Range {
    FontFace* face;
    bool simple;
};

bool Ignorable(char32_t cp) {
    return u_hasBinaryProperty(UChar32(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool IsMark(char32_t cp) {
    const int8_t type = u_charType(UChar32(cp));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
           type == U_COMBINING_SPACING_MARK;
}

bool IsStrongRtl(char32_t cp) {
    const UCharDirection d = u_charDirection(UChar32(cp));
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool IsExplicitBidiControl(char32_t cp) {
    switch (u_charDirection(UChar32(cp))) {
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
        return true;
    default:
        return false;
    }
}

// Letters of these scripts look the same alone and in context; others (Arabic above all)
// change with their neighbours and are shaped even in the own face.
bool DrawsAlone(char32_t cp) {
    UErrorCode err = U_ZERO_ERROR;
    switch (uscript_getScript(UChar32(cp), &err)) {
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED:
    case USCRIPT_LATIN:
    case USCRIPT_CYRILLIC:
    case USCRIPT_GREEK:
        return true;
    default:
        return false;
    }
}

int Round26(int v) {
    return (v + 32) >> 6;
}

// The line's directional runs in visual order. A paragraph is left-to-right; only a line with
// right-to-left letters goes through the bidi algorithm.
std::vector<Run> VisualRuns(const std::u32string& cps) {
    const std::vector<Run> plain = {{{0, cps.size()}, false}};
    if (std::none_of(cps.begin(), cps.end(), IsStrongRtl))
        return plain;
    std::vector<UChar> text;
    std::vector<size_t> cpAt; // code point index of each UTF-16 unit
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t cp = IsExplicitBidiControl(cps[i]) ? kZeroWidthNoBreakSpace : cps[i];
        if (cp > 0xFFFF) {
            text.push_back(UChar(0xD7C0 + (cp >> 10)));
            text.push_back(UChar(0xDC00 | (cp & 0x3FF)));
            cpAt.insert(cpAt.end(), 2, i);
        } else {
            text.push_back(UChar(cp));
            cpAt.push_back(i);
        }
    }
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
    ubidi_setPara(bidi.get(), text.data(), int32_t(text.size()), UBIDI_LTR, nullptr, &err);
    const int32_t count = ubidi_countRuns(bidi.get(), &err);
    if (U_FAILURE(err))
        return plain;
    std::vector<Run> runs;
    for (int32_t r = 0; r < count; ++r) {
        int32_t start = 0, length = 0;
        const UBiDiDirection dir = ubidi_getVisualRun(bidi.get(), r, &start, &length);
        if (length > 0)
            runs.push_back(
                {{cpAt[size_t(start)], cpAt[size_t(start + length - 1)] + 1}, dir == UBIDI_RTL});
    }
    return runs;
}

// Which face draws the cluster [b, e), and whether glyph by glyph.
Segment ChooseFace(const std::u32string& cps, size_t b, size_t e, bool rtl, FontFace* primary,
                   int pixels) {
    const char32_t base = cps[b];
    bool primaryHasAll = primary != nullptr;
    for (size_t i = b; i < e && primaryHasAll; ++i)
        primaryHasAll = primary->Has(cps[i]) || (i > b && Ignorable(cps[i]));
    if (primaryHasAll)
        return {{b, e}, primary, e - b == 1 && !rtl && DrawsAlone(base)};
    if (e - b == 1 && Ignorable(base))
        return {{b, e}, nullptr, false};
    std::vector<char32_t> needed = {base};
    for (size_t i = b + 1; i < e; ++i)
        if (!Ignorable(cps[i]))
            needed.push_back(cps[i]);
    if (FontFace* face = FontFallback::Instance().FaceFor(needed, pixels))
        return {{b, e}, face, false};
    return {{b, e}, primary, true}; // the placeholder box
}

std::vector<Segment> Segments(const std::u32string& cps, const Run& run, FontFace* primary,
                              int pixels) {
    std::vector<Segment> segments;
    for (size_t b = run.begin; b < run.end;) {
        // A cluster: a character with the marks on it, and anything joined by a ZWJ.
        size_t e = b + 1;
        while (e < run.end &&
               (IsMark(cps[e]) || cps[e] == kZeroWidthJoiner || cps[e - 1] == kZeroWidthJoiner))
            ++e;
        Segment s = ChooseFace(cps, b, e, run.rtl, primary, pixels);
        if (!segments.empty() && segments.back().face == s.face &&
            segments.back().simple == s.simple)
            segments.back().end = e;
        else
            segments.push_back(s);
        b = e;
    }
    if (run.rtl)
        std::reverse(segments.begin(), segments.end());
    return segments;
}

class Placer {
public:
    explicit Placer(LineLayout& line) : m_line(line) {}
    ~Placer() {
        if (m_buffer)
            HarfBuzz().hb_buffer_destroy(m_buffer);
    }

    // The own face, one glyph after another, as it was always drawn.
    void PlaceSimple(const std::u32string& cps, const Segment& s, bool rtl) {
        for (size_t k = 0; k < s.end - s.begin; ++k) {
            const char32_t cp = cps[rtl ? s.end - 1 - k : s.begin + k];
            const GlyphBitmap& g = s.face->Glyph(s.face->GlyphIndex(cp));
            Place(g, 0, 0);
            m_pen26 += g.advance * 64;
        }
    }

    void PlaceShaped(const std::u32string& cps, const Segment& s, bool rtl) {
        if (!m_buffer)
            m_buffer = HarfBuzz().hb_buffer_create();
        HarfBuzz().hb_buffer_clear_contents(m_buffer);
        // The whole line is context, so letters join across a change of face.
        HarfBuzz().hb_buffer_add_utf32(m_buffer, reinterpret_cast<const uint32_t*>(cps.data()),
                                       int(cps.size()), unsigned(s.begin), int(s.end - s.begin));
        HarfBuzz().hb_buffer_set_direction(m_buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        HarfBuzz().hb_buffer_guess_segment_properties(m_buffer);
        hb_font_t* font = s.face->Shaper();
        HarfBuzz().hb_shape(font, m_buffer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = HarfBuzz().hb_buffer_get_glyph_infos(m_buffer, &n);
        const hb_glyph_position_t* pos =
            HarfBuzz().hb_buffer_get_glyph_positions(m_buffer, nullptr);
        for (unsigned i = 0; i < n; ++i) {
            const GlyphBitmap& g = s.face->Glyph(info[i].codepoint);
            Place(g, pos[i].x_offset, pos[i].y_offset);
            // The drawn glyph's own advance, plus whatever the shaper added to its nominal one
            // (kerning, cursive joins); marks the shaper set to zero stay zero.
            if (pos[i].x_advance != 0)
                m_pen26 += g.advance * 64 + pos[i].x_advance -
                           HarfBuzz().hb_font_get_glyph_h_advance(font, info[i].codepoint);
        }
    }

    int Width() const { return std::max(0, Round26(m_pen26)); }

private:
    void Place(const GlyphBitmap& g, int xOffset26, int yOffset26) {
        if (!g.coverage.empty())
            m_line.glyphs.push_back(
                {&g, Round26(m_pen26 + xOffset26) + g.left, -Round26(yOffset26) - g.top});
    }

    LineLayout& m_line;
    hb_buffer_t* m_buffer = nullptr;
    int m_pen26 = 0;
};

} // namespace

LineLayout LayOutLine(std::string_view utf8, FontFace* primary, int pixels) {
    std::u32string cps;
    for (size_t pos = 0; pos < utf8.size();)
        cps.push_back(NextCodePoint(utf8, pos));
    LineLayout line;
    Placer placer(line);
    for (const Run& run : VisualRuns(cps))
        for (const Segment& s : Segments(cps, run, primary, pixels)) {
            if (!s.face)
                continue;
            if (s.simple)
                placer.PlaceSimple(cps, s, run.rtl);
            else
                placer.PlaceShaped(cps, s, run.rtl);
        }
    line.width = placer.Width();
    return line;
}

} // namespace qw
