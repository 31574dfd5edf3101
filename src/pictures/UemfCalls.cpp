// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/UemfCalls.h"

namespace qw {
namespace {

LazyLibrary& Library() {
    static LazyLibrary library(QW_SONAME_UEMF);
    return library;
}

} // namespace

const UemfCalls& Uemf() {
    static const UemfCalls calls = [] {
        UemfCalls table;
        LazyLibrary& library = Library();
        QW_UEMF_FUNCTIONS(QW_LAZY_LOAD)
        return table;
    }();
    return calls;
}

} // namespace qw
