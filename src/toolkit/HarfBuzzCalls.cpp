// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/HarfBuzzCalls.h"

namespace qw {
namespace {

LazyLibrary& Library() {
    static LazyLibrary library(QW_SONAME_HARFBUZZ);
    return library;
}

} // namespace

const HarfBuzzCalls& HarfBuzz() {
    static const HarfBuzzCalls calls = [] {
        HarfBuzzCalls table;
        LazyLibrary& library = Library();
        QW_HARFBUZZ_FUNCTIONS(QW_LAZY_LOAD)
        return table;
    }();
    return calls;
}

} // namespace qw
