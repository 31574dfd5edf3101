// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/CairoCalls.h"

namespace qw {
namespace {

LazyLibrary& Library() {
    static LazyLibrary library(QW_SONAME_CAIRO);
    return library;
}

} // namespace

const CairoCalls& Cairo() {
    static const CairoCalls calls = [] {
        CairoCalls table;
        LazyLibrary& library = Library();
        QW_CAIRO_FUNCTIONS(QW_LAZY_LOAD)
        return table;
    }();
    return calls;
}

} // namespace qw
