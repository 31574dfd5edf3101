// SPDX-License-Identifier: GPL-2.0-or-later
// Text in every script: the labels' own face for what it has, drawn exactly as it always was;
// fallback faces for the rest, shaped and in visual order; widths that are what is drawn.
#include "toolkit/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qw;

namespace {

constexpr uint32_t kGround = 0xFF303030u;
constexpr TColor kGrey = RGB(194, 194, 194);
constexpr Point kOrigin = {100, 100};

// The pixels a line lights, relative to the origin of its drawing.
using Ink = std::set<std::pair<int, int>>;

std::shared_ptr<FontRenderer> Labels() {
    return FontRenderer::For("Tahoma", -11);
}

Framebuffer DrawOnGround(const std::string& text) {
    Framebuffer fb;
    std::fill(fb.pixels.begin(), fb.pixels.end(), kGround);
    PaintTarget target{fb, {0, 0, fb.width, fb.height}};
    Labels()->DrawLine(target, text, kOrigin, target.clip, kGrey);
    return fb;
}

// Ink of `text` moved `dx` pixels right.
Ink InkOf(const std::string& text, int dx = 0) {
    Framebuffer fb = DrawOnGround(text);
    Ink ink;
    for (int y = kOrigin.y - 10; y < kOrigin.y + 25; ++y)
        for (int x = kOrigin.x - 10; x < fb.width; ++x)
            if (fb.At(x, y) != kGround)
                ink.insert({x - kOrigin.x + dx, y - kOrigin.y});
    return ink;
}

Ink Union(Ink a, const Ink& b) {
    a.insert(b.begin(), b.end());
    return a;
}

std::string Utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

bool HasTahoma() {
    return Labels()->FaceFileFor(U'A').ends_with("tahoma.ttf");
}

// The labels' look: each character of the own face drawn alone with FreeType, one after the
// other at its rounded advance, as the labels drew before any other face existed.
TEST(FontTest, OwnFaceTextDrawsGlyphByGlyphAsBefore) {
    if (!HasTahoma())
        GTEST_SKIP() << "Tahoma is not installed (Debian's fonts-wine package)";
    const std::string file = Labels()->FaceFileFor(U'A');
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 11);

    // Latin-1, the Cyrillic letters the face has, and Romanian letters whose commas reach a
    // row below the line; 48 characters a line.
    std::vector<std::u32string> lines(1);
    for (char32_t cp = 0x20; cp <= 0x45F; ++cp) {
        const bool wanted = (cp < 0x7F || cp >= 0xA0) &&
                            (cp < 0x100 || cp >= 0x400 || (cp >= 0x218 && cp <= 0x21B));
        if (!wanted || FT_Get_Char_Index(face, cp) == 0)
            continue;
        if (lines.back().size() == 48)
            lines.emplace_back();
        lines.back() += cp;
    }
    Framebuffer expected, drawn;
    std::fill(expected.pixels.begin(), expected.pixels.end(), kGround);
    std::fill(drawn.pixels.begin(), drawn.pixels.end(), kGround);
    PaintTarget reference{expected, {0, 0, expected.width, expected.height}};
    PaintTarget target{drawn, {0, 0, drawn.width, drawn.height}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const int top = 20 + 20 * int(i);
        int x = 10;
        std::string utf8;
        for (char32_t cp : lines[i]) {
            utf8 += Utf8(cp);
            ASSERT_EQ(FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL), 0);
            const FT_GlyphSlot g = face->glyph;
            const int rows = int(g->bitmap.rows), cols = int(g->bitmap.width);
            std::vector<uint8_t> coverage(size_t(rows * cols));
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    const uint8_t* row = g->bitmap.buffer + r * g->bitmap.pitch;
                    coverage[size_t(r * cols + c)] =
                        g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                            ? ((row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0)
                            : row[c];
                }
            DrawCoverage(reference, coverage.data(), cols, rows, cols,
                         {x + g->bitmap_left, top + Labels()->Ascent() - g->bitmap_top},
                         reference.clip, ToArgb(kGrey));
            x += int((g->advance.x + 32) >> 6);
        }
        Labels()->DrawLine(target, utf8, {10, top}, target.clip, kGrey);
        EXPECT_EQ(Labels()->TextWidth(utf8), x - 10) << "line " << i;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    int differing = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i)
        differing += drawn.pixels[i] != expected.pixels[i];
    EXPECT_EQ(differing, 0) << "pixels differ over " << lines.size() << " lines";
}

struct Script {
    const char* name;
    const char* text;
    char32_t needs;      // a character only a fallback face has
    const char* package; // what installs that face
};

class ScriptTest : public ::testing::TestWithParam<Script> {
protected:
    void SetUp() override {
        if (Labels()->FaceFileFor(GetParam().needs).empty())
            GTEST_SKIP() << "no installed face has U+" << std::hex << uint32_t(GetParam().needs)
                         << " (" << GetParam().package << ")";
    }
};

// Every character draws a glyph of its own, never the box of a character no face has.
TEST_P(ScriptTest, DrawsNoPlaceholders) {
    constexpr char32_t kUnassigned = 0x0378;
    ASSERT_EQ(Labels()->FaceFileFor(kUnassigned), "");
    const Ink box = InkOf(Utf8(kUnassigned));
    ASSERT_FALSE(box.empty()) << "the placeholder is visible";
    const std::string text = GetParam().text;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t cp = NextCodePoint(text, pos);
        if (cp < 0x80 || cp == 0x20)
            continue;
        SCOPED_TRACE(Utf8(cp));
        const Ink ink = InkOf(Utf8(cp));
        EXPECT_FALSE(ink.empty());
        EXPECT_NE(ink, box);
    }
}

// The width a line is measured at is where the next character is drawn: a bar after the text
// lands exactly that far right of where it lands alone.
TEST_P(ScriptTest, MeasuredWidthIsTheDrawnWidth) {
    const std::string text = GetParam().text;
    auto rightmost = [](const Ink& ink) {
        int r = -1000;
        for (const auto& p : ink)
            r = std::max(r, p.first);
        return r;
    };
    EXPECT_EQ(rightmost(InkOf(text + "|")), Labels()->TextWidth(text) + rightmost(InkOf("|")));
    EXPECT_GT(Labels()->TextWidth(text), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ScriptTest,
    ::testing::Values(Script{"Greek", "Ελληνικά.png", U'λ', "fonts-noto-core or fonts-dejavu-core"},
                      Script{"Vietnamese", "Tiếng Việt.png", U'ế',
                             "fonts-noto-core or fonts-dejavu-core"},
                      Script{"VietnameseDecomposed", "Tie\u0302\u0301ng Vie\u0323\u0302t.png", U'ế',
                             "fonts-noto-core or fonts-dejavu-core"},
                      Script{"Hebrew", "שלום עולם.mod", U'ש', "fonts-dejavu-core"},
                      Script{"Arabic", "العربية.png", U'ع', "fonts-wine or fonts-dejavu-core"},
                      Script{"Japanese", "日本語のファイル.png", U'日', "fonts-noto-cjk"},
                      Script{"Emoji", "😀 party.mod", U'😀', "fonts-dejavu-core"}),
    [](const auto& info) { return std::string(info.param.name); });

// Marks sit on their letters: a decomposed name draws as its composed form, and a mark with no
// composed form is placed over its letter without moving the pen.
TEST(FontTest, CombiningMarksSitOnTheirLetters) {
    if (Labels()->FaceFileFor(U'ế').empty() || Labels()->FaceFileFor(U'ơ').empty())
        GTEST_SKIP() << "no installed face has Vietnamese letters (fonts-noto-core)";
    EXPECT_EQ(InkOf("Tiếng Việt"), InkOf("Tie\u0302\u0301ng Vie\u0323\u0302t"));
    EXPECT_EQ(Labels()->TextWidth("Tiếng Việt"),
              Labels()->TextWidth("Tie\u0302\u0301ng Vie\u0323\u0302t"));

    const Ink letter = InkOf("ơ"), marked = InkOf("ơ\u0302"); // no composed form exists
    EXPECT_EQ(Labels()->TextWidth("ơ\u0302"), Labels()->TextWidth("ơ"));
    int left = 1000, right = -1000, top = 1000;
    for (const auto& [x, y] : letter) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
    }
    int markPixels = 0;
    for (const auto& p : marked) {
        if (letter.count(p))
            continue;
        ++markPixels;
        EXPECT_GE(p.first, left - 1);
        EXPECT_LE(p.first, right + 1);
        EXPECT_LT(p.second, top) << "the mark is above the letter";
    }
    EXPECT_GT(markPixels, 2);
}

// Right-to-left letters in visual order: the first letter of the word is drawn at its right.
TEST(FontTest, RightToLeftRunsAreReversed) {
    if (Labels()->FaceFileFor(U'א').empty())
        GTEST_SKIP() << "no installed face has Hebrew (fonts-dejavu-core)";
    const std::string alef = "א", bet = "ב";
    const int betWidth = Labels()->TextWidth(bet), alefWidth = Labels()->TextWidth(alef);
    EXPECT_EQ(InkOf(alef + bet), Union(InkOf(bet), InkOf(alef, betWidth)));
    // Between left-to-right text the run turns around and the rest keeps its place.
    const std::string mixed = "ab " + alef + bet + " cd";
    const int abWidth = Labels()->TextWidth("ab ");
    EXPECT_EQ(InkOf(mixed), Union(Union(InkOf("ab "), InkOf(bet, abWidth)),
                                  Union(InkOf(alef, abWidth + betWidth),
                                        InkOf(" cd", abWidth + betWidth + alefWidth))));
}

// Arabic letters join: a word of three behs is drawn in its initial, medial and final forms,
// one unbroken stroke, not as three isolated letters side by side.
TEST(FontTest, ArabicLettersJoin) {
    if (Labels()->FaceFileFor(U'ب').empty())
        GTEST_SKIP() << "no installed face has Arabic (fonts-wine or fonts-dejavu-core)";
    const std::string beh = "ب";
    const int w = Labels()->TextWidth(beh);
    const Ink isolated = Union(Union(InkOf(beh), InkOf(beh, w)), InkOf(beh, 2 * w));
    const Ink joined = InkOf(beh + beh + beh);
    EXPECT_NE(joined, isolated);
    std::set<int> columns;
    for (const auto& p : joined)
        columns.insert(p.first);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(int(columns.size()), *columns.rbegin() - *columns.begin() + 1)
        << "a column without ink inside the joined word";
}

// Emoji draw as plain glyphs in the text's colour: only greys on a grey ground, never the
// colours of an emoji bitmap.
TEST(FontTest, EmojiDrawAsPlainGlyphs) {
    const std::string file = Labels()->FaceFileFor(U'😀');
    if (file.empty())
        GTEST_SKIP() << "no installed outline face has emoji (fonts-dejavu-core)";
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    EXPECT_FALSE(FT_HAS_COLOR(face)) << file;
    EXPECT_TRUE(FT_IS_SCALABLE(face)) << file;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    Framebuffer fb = DrawOnGround("😀");
    int lit = 0;
    for (int y = kOrigin.y - 5; y < kOrigin.y + 20; ++y)
        for (int x = kOrigin.x - 5; x < kOrigin.x + 30; ++x) {
            const uint32_t p = fb.At(x, y);
            lit += p != kGround;
            EXPECT_TRUE(((p >> 16) & 0xFF) == ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF))
                << std::hex << p;
        }
    EXPECT_GT(lit, 20);
}

} // namespace
