// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A tall page of text-like art written as a PNG with libpng: lines of anti-aliased glyphs in a
// few colours on black, 17-pixel lines of 8-pixel cells, with blank lines, indents and ragged
// ends, like the ASCII pages of the sample magazine.
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qw::bench {

constexpr int kCellWidth = 8;
constexpr int kLineHeight = 17;
constexpr int kGlyphCount = 94;

// Each glyph is a few strokes drawn with soft edges: coverage 0..255 per pixel of its cell.
using Glyph = std::array<uint8_t, kCellWidth * kLineHeight>;

inline std::vector<Glyph> MakeGlyphs() {
    std::mt19937 random(5);
    std::vector<Glyph> glyphs(kGlyphCount);
    for (Glyph& g : glyphs) {
        g.fill(0);
        int strokes = 2 + int(random() % 2);
        for (int s = 0; s < strokes; ++s) {
            // A segment inside the glyph box (columns 1..6, rows 3..14).
            // Mostly upright or level stems, as hinted text has, and some diagonals.
            double x0 = 1 + random() % 6, y0 = 3 + random() % 12;
            double x1 = 1 + random() % 6, y1 = 3 + random() % 12;
            const unsigned kind = random() % 4;
            if (kind == 0)
                x1 = x0;
            else if (kind == 1)
                y1 = y0;
            for (int y = 0; y < kLineHeight; ++y)
                for (int x = 0; x < kCellWidth; ++x) {
                    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
                    double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
                    t = t < 0 ? 0 : t > 1 ? 1 : t;
                    double d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
                    double cover = d < 0.5 ? 1 : d > 1.1 ? 0 : (1.1 - d) / 0.6;
                    uint8_t c = uint8_t(std::lround(cover * 255));
                    uint8_t& p = g[size_t(y * kCellWidth + x)];
                    if (c > p)
                        p = c;
                }
        }
    }
    return glyphs;
}

// Writes the page; false (with a message on stderr) when the file cannot be written.
inline bool WriteTextPage(const std::string& path, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static constexpr std::array<uint32_t, 7> kColours{0xD0D0D4, 0x828296, 0xFFCC78, 0x8CD2EB,
                                                      0xBAB6D6, 0xEB6E6E, 0xFFF0AA};
    const std::vector<Glyph> glyphs = MakeGlyphs();
    const int columns = width / kCellWidth;
    std::mt19937 random(11);
    // Text repeats its words.
    std::vector<std::vector<int>> words(400);
    for (std::vector<int>& word : words)
        for (int i = 2 + int(random() % 8); i > 0; --i)
            word.push_back(int(random() % kGlyphCount));
    std::vector<int> lineGlyphs(static_cast<size_t>(columns)); // -1: a space
    std::vector<uint32_t> lineColours(static_cast<size_t>(columns));
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const int inLine = y % kLineHeight;
        if (inLine == 0) {
            // A new line of text: blank now and then, otherwise words from an indent to a
            // ragged end, each run of words in one colour.
            std::fill(lineGlyphs.begin(), lineGlyphs.end(), -1);
            if (random() % 3 != 0) {
                int x = int(random() % 6), end = columns - int(random() % (columns / 2 + 1));
                uint32_t colour = kColours[random() % kColours.size()];
                while (x < end) {
                    const std::vector<int>& word = words[random() % words.size()];
                    for (size_t i = 0; i < word.size() && x < end; ++i, ++x) {
                        lineGlyphs[size_t(x)] = word[i];
                        lineColours[size_t(x)] = colour;
                    }
                    ++x;
                    if (random() % 12 == 0)
                        colour = kColours[random() % kColours.size()];
                }
            }
        }
        std::fill(row.begin(), row.end(), 0);
        for (int c = 0; c < columns; ++c) {
            if (lineGlyphs[size_t(c)] < 0)
                continue;
            const Glyph& g = glyphs[size_t(lineGlyphs[size_t(c)])];
            const uint32_t colour = lineColours[size_t(c)];
            for (int x = 0; x < kCellWidth; ++x) {
                const unsigned cover = g[size_t(inLine * kCellWidth + x)];
                uint8_t* p = &row[size_t(c * kCellWidth + x) * 3];
                p[0] = uint8_t(((colour >> 16) & 0xFF) * cover / 255);
                p[1] = uint8_t(((colour >> 8) & 0xFF) * cover / 255);
                p[2] = uint8_t((colour & 0xFF) * cover / 255);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace qw::bench
