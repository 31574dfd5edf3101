// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The functions of fontconfig, which finds faces for characters the labels' face lacks: the library
// is opened at the first call (system/LazyLibrary.h).
#include "system/LazyLibrary.h"

#include <fontconfig/fontconfig.h>

#define QW_FONTCONFIG_FUNCTIONS(X)                                                                 \
    X(FcCharSetCreate)                                                                             \
    X(FcCharSetHasChar)                                                                            \
    X(FcCharSetMerge)                                                                              \
    X(FcConfigAppFontAddDir)                                                                       \
    X(FcConfigDestroy)                                                                             \
    X(FcConfigSubstitute)                                                                          \
    X(FcDefaultSubstitute)                                                                         \
    X(FcFini)                                                                                      \
    X(FcFontSetDestroy)                                                                            \
    X(FcFontSort)                                                                                  \
    X(FcInitLoadConfigAndFonts)                                                                    \
    X(FcNameParse)                                                                                 \
    X(FcPatternDestroy)                                                                            \
    X(FcPatternGetBool)                                                                            \
    X(FcPatternGetCharSet)                                                                         \
    X(FcPatternGetInteger)                                                                         \
    X(FcPatternGetString)

namespace qw {

struct FontconfigCalls {
    QW_FONTCONFIG_FUNCTIONS(QW_LAZY_FIELD)
};

// The table, filled at the first call. Throws qw::Exception when the library cannot be opened.
const FontconfigCalls& Fontconfig();

} // namespace qw
