// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/FontconfigCalls.h"

namespace qw {
namespace {

// Builds the table of fontconfig functions once, on first use; if filling it throws, the static
// stays unset and the next call tries again.
LazyLibrary& Library() {
    static LazyLibrary library(QW_SONAME_FONTCONFIG);
    return library;
}

} // namespace

const FontconfigCalls& Fontconfig() {
    static const FontconfigCalls calls = [] {
        FontconfigCalls table;
        LazyLibrary& library = Library();
        QW_FONTCONFIG_FUNCTIONS(QW_LAZY_LOAD)
        return table;
    }();
    return calls;
}

} // namespace qw
