// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The functions of cairo, which draws the records of WMF and EMF metafiles: the library is opened
// at the first call (system/LazyLibrary.h).
#include "system/LazyLibrary.h"

#include <cairo.h>

#define QW_CAIRO_FUNCTIONS(X)                                                                      \
    X(cairo_append_path)                                                                           \
    X(cairo_arc)                                                                                   \
    X(cairo_arc_negative)                                                                          \
    X(cairo_clip)                                                                                  \
    X(cairo_close_path)                                                                            \
    X(cairo_copy_path)                                                                             \
    X(cairo_create)                                                                                \
    X(cairo_curve_to)                                                                              \
    X(cairo_debug_reset_static_data)                                                               \
    X(cairo_destroy)                                                                               \
    X(cairo_fill)                                                                                  \
    X(cairo_fill_preserve)                                                                         \
    X(cairo_font_extents)                                                                          \
    X(cairo_get_matrix)                                                                            \
    X(cairo_has_current_point)                                                                     \
    X(cairo_identity_matrix)                                                                       \
    X(cairo_image_surface_create)                                                                  \
    X(cairo_image_surface_get_data)                                                                \
    X(cairo_image_surface_get_height)                                                              \
    X(cairo_image_surface_get_stride)                                                              \
    X(cairo_image_surface_get_width)                                                               \
    X(cairo_line_to)                                                                               \
    X(cairo_matrix_init)                                                                           \
    X(cairo_matrix_multiply)                                                                       \
    X(cairo_move_to)                                                                               \
    X(cairo_new_path)                                                                              \
    X(cairo_new_sub_path)                                                                          \
    X(cairo_paint)                                                                                 \
    X(cairo_path_destroy)                                                                          \
    X(cairo_pattern_create_for_surface)                                                            \
    X(cairo_pattern_destroy)                                                                       \
    X(cairo_pattern_set_extend)                                                                    \
    X(cairo_pattern_set_filter)                                                                    \
    X(cairo_rectangle)                                                                             \
    X(cairo_restore)                                                                               \
    X(cairo_rotate)                                                                                \
    X(cairo_save)                                                                                  \
    X(cairo_scale)                                                                                 \
    X(cairo_select_font_face)                                                                      \
    X(cairo_set_antialias)                                                                         \
    X(cairo_set_dash)                                                                              \
    X(cairo_set_fill_rule)                                                                         \
    X(cairo_set_font_size)                                                                         \
    X(cairo_set_line_cap)                                                                          \
    X(cairo_set_line_join)                                                                         \
    X(cairo_set_line_width)                                                                        \
    X(cairo_set_matrix)                                                                            \
    X(cairo_set_source)                                                                            \
    X(cairo_set_source_rgba)                                                                       \
    X(cairo_show_text)                                                                             \
    X(cairo_stroke)                                                                                \
    X(cairo_stroke_preserve)                                                                       \
    X(cairo_surface_destroy)                                                                       \
    X(cairo_surface_flush)                                                                         \
    X(cairo_surface_mark_dirty)                                                                    \
    X(cairo_surface_status)                                                                        \
    X(cairo_text_extents)                                                                          \
    X(cairo_translate)                                                                             \
    X(cairo_user_to_device_distance)

namespace qw {

// The members come only from the list above, so their order is the list's order, and a function
// missing there cannot be called through this type. Cairo() hands the struct out as a const
// reference, so callers can use the entries but not replace them. cairo_surface_status is listed
// but cairo_status is not: through this table an error can be read from a surface, not from a
// drawing context.
struct CairoCalls {
    // QW_LAZY_FIELD is passed by name alone, without parentheses, so it is not expanded until the
    // list applies it to an entry: X(cairo_arc) turns into QW_LAZY_FIELD(cairo_arc), and so on
    // down the list. The list puts nothing between its entries, so whatever macro is passed as X
    // must itself produce text that stays valid when repeated back to back; the semicolon here
    // comes once, after the last entry.
    QW_CAIRO_FUNCTIONS(QW_LAZY_FIELD)
};

// The table, filled at the first call. Throws qw::Exception when the library cannot be opened.
const CairoCalls& Cairo();

} // namespace qw
