// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/GdiText.h"

#include "pictures/CairoCalls.h"
#include "pictures/FontLookup.h"
#include "pictures/GdiPaint.h"

#include <cstdlib>
#include <numbers>

namespace qw {

// cairo keeps every font it looked up for the life of the process; handing them back at exit
// leaves leak checkers with real leaks only.
void ReleaseFontsAtExit() {
    // The static's initialiser runs on the first call only, so the exit handler is registered once
    // however many runs are drawn.
    static const bool registered = [] {
        return std::atexit([] {
                   Cairo().cairo_debug_reset_static_data();
                   ReleaseFontLookup();
               }) == 0;
    }();
    (void)registered;
}

double DrawTextRun(cairo_t* cr, const GdiTextRun& run) {
    const GdiFont& font = *run.font;
    ReleaseFontsAtExit();
    // Cairo's simple font selection has just two weights, so 600 and up becomes bold and the rest
    // normal.
    Cairo().cairo_select_font_face(cr, font.face.empty() ? "sans-serif" : font.face.c_str(),
                                   font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD
                                                      : CAIRO_FONT_WEIGHT_NORMAL);
    double pixels = run.fontPixels;
    Cairo().cairo_set_font_size(cr, pixels);
    cairo_font_extents_t fe;
    Cairo().cairo_font_extents(cr, &fe);
    // With 20 pixels asked and a measured cell of 24, the size becomes 20 * 20 / 24 = 16.7, whose
    // cell is about 20. The extents are then read again because the placement below uses them.
    if (font.height > 0 && fe.ascent + fe.descent > 0) {
        // A positive height is the whole cell; the em is that much smaller.
        pixels *= pixels / (fe.ascent + fe.descent);
        Cairo().cairo_set_font_size(cr, pixels);
        Cairo().cairo_font_extents(cr, &fe);
    }
    std::string utf8 = ToUtf8(run.text);
    double total = 0;
    if (!run.advancePixels.empty()) {
        // Given advances also decide the width used for alignment and background, in place of the
        // measured one.
        for (double a : run.advancePixels)
            total += a;
    } else {
        cairo_text_extents_t te;
        Cairo().cairo_text_extents(cr, utf8.c_str(), &te);
        total = te.x_advance;
    }
    // Moving the origin first makes the rotation turn about the reference point. Both changes stay
    // in cr on return.
    Cairo().cairo_translate(cr, run.origin.x, run.origin.y);
    // Escapement turns counter-clockwise on the output, whose y axis points down.
    Cairo().cairo_rotate(cr, -font.escapementDegrees * std::numbers::pi / 180);
    // Centre (0x06) contains the bit of right (0x02), and baseline (0x18) that of bottom (0x08),
    // so the masked values are compared whole.
    int horizontal = run.align & gdi::kAlignCenter, vertical = run.align & gdi::kAlignBaseline;
    double x0 = horizontal == gdi::kAlignCenter  ? -total / 2
                : horizontal == gdi::kAlignRight ? -total
                                                 : 0;
    // y0 is the baseline: top alignment puts it one ascent below the reference point, bottom
    // alignment one descent above.
    double y0 = vertical == gdi::kAlignBaseline ? 0
                : vertical == gdi::kAlignBottom ? -fe.descent
                                                : fe.ascent;
    if (run.fillBackground) {
        SetColor(cr, run.backgroundColor);
        Cairo().cairo_rectangle(cr, x0, y0 - fe.ascent, total, fe.ascent + fe.descent);
        Cairo().cairo_fill(cr);
    }
    SetColor(cr, run.color);
    if (!run.advancePixels.empty()) {
        double x = x0;
        for (size_t i = 0; i < run.text.size(); ++i) {
            Cairo().cairo_move_to(cr, x, y0);
            Cairo().cairo_show_text(cr, ToUtf8(run.text.substr(i, 1)).c_str());
            // Characters beyond the end of the advances are all drawn at the last position
            // reached.
            if (i < run.advancePixels.size())
                x += run.advancePixels[i];
        }
    } else {
        Cairo().cairo_move_to(cr, x0, y0);
        Cairo().cairo_show_text(cr, utf8.c_str());
    }
    // Showing text leaves a current point behind, which would otherwise join the next path.
    Cairo().cairo_new_path(cr);
    return total;
}

} // namespace qw
