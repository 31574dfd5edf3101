// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Drawing one text record's string with cairo's simple font interface.
#include "pictures/GdiCanvas.h"

#include <cairo.h>
#include <string>
#include <vector>

namespace qw {

struct GdiTextRun {
    GdiPoint origin; // the reference point, in output pixels
    std::u32string text;
    std::vector<double> advancePixels; // per character; empty: the font's own advances
    const GdiFont* font = nullptr;
    double fontPixels = 12;      // the font's height in output pixels
    int align = 0;               // text alignment flags
    bool fillBackground = false; // paint the text's cell box in the background colour
    GdiColor backgroundColor = 0xFFFFFFFFu;
    GdiColor color = 0xFF000000u;
};

// Draws the run at its reference point by the alignment and the font's escapement, onto `cr`
// with an identity matrix (the caller saves and restores its state). Returns the run's advance
// in output pixels.
double DrawTextRun(cairo_t* cr, const GdiTextRun& run);

// Has cairo's and fontconfig's caches handed back at exit (once, however often it is called).
// Anything that draws on threads of its own and lives until exit calls it before it starts
// them: exit handlers run in the reverse order of registration, so the hand-back then comes
// after those threads are stopped, never while they draw.
void ReleaseFontsAtExit();

} // namespace qw
