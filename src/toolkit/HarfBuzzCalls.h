// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The functions of HarfBuzz, which shapes the text that needs it: the library is opened
// at the first call (system/LazyLibrary.h).
#include "system/LazyLibrary.h"

#include <hb.h>

// Names once each HarfBuzz function the program calls, as a list that takes a macro X and applies
// it to every entry. HarfBuzzCalls expands the list into its fields, and HarfBuzzCalls.cpp passes
// the same list to the macro that defines the HarfBuzz() table, so the two cannot drift apart.
// Callers go through HarfBuzz(), as in HarfBuzz().hb_shape, and a function must be in the list
// before it can be called that way.
#define QW_HARFBUZZ_FUNCTIONS(X)                                                                   \
    X(hb_blob_create_from_file_or_fail)                                                            \
    X(hb_blob_destroy)                                                                             \
    X(hb_buffer_add_utf32)                                                                         \
    X(hb_buffer_clear_contents)                                                                    \
    X(hb_buffer_create)                                                                            \
    X(hb_buffer_destroy)                                                                           \
    X(hb_buffer_get_glyph_infos)                                                                   \
    X(hb_buffer_get_glyph_positions)                                                               \
    X(hb_buffer_guess_segment_properties)                                                          \
    X(hb_buffer_set_direction)                                                                     \
    X(hb_face_create)                                                                              \
    X(hb_face_destroy)                                                                             \
    X(hb_font_create)                                                                              \
    X(hb_font_destroy)                                                                             \
    X(hb_font_get_glyph_h_advance)                                                                 \
    X(hb_font_set_ppem)                                                                            \
    X(hb_font_set_scale)                                                                           \
    X(hb_shape)

namespace qw {

// Each member carries the name of the library function it stands for, so a call reads like the
// plain HarfBuzz call behind the table.
struct HarfBuzzCalls {
    // The macro name is passed without arguments; the list applies it to each function in turn.
    QW_HARFBUZZ_FUNCTIONS(QW_LAZY_FIELD)
};

// The table, filled at the first call. Throws qw::Exception when the library cannot be opened.
const HarfBuzzCalls& HarfBuzz();

} // namespace qw
