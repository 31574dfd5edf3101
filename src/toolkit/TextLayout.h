// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One line of text laid out for drawing. Characters the labels' own face has are drawn from it
// one by one, exactly as that face has always drawn them; every other character comes from a
// fallback face (FontFallback) and is shaped with HarfBuzz, so joining scripts join and marks
// sit on their letters. Right-to-left runs are placed in their visual order (implicit levels
// only: embedding and override controls are not applied, so a name cannot turn its own
// extension around). Characters no face has show the own face's placeholder box.
#include "toolkit/FontFace.h"

#include <string_view>
#include <vector>

namespace qw {

struct PlacedGlyph {
    const GlyphBitmap* glyph; // owned by its face, which lives as long as the program
    int x;                    // the bitmap's left edge, from the line's left
    int y;                    // the bitmap's top edge, from the baseline (negative: above it)
};

struct LineLayout {
    int width = 0; // the pen's advance over the whole line: what the line takes on screen
    std::vector<PlacedGlyph> glyphs;
};

// Lays out one line of UTF-8 text (ill-formed bytes read as U+FFFD) at `pixels` pixels an em.
// `primary` is the labels' own face; null when it is missing, and then only fallback faces draw.
LineLayout LayOutLine(std::string_view utf8, FontFace* primary, int pixels);

} // namespace qw
