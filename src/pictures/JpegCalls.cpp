// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/JpegCalls.h"

namespace qw {
namespace {

LazyLibrary& Library() {
    static LazyLibrary library(QW_SONAME_JPEG);
    return library;
}

} // namespace

const JpegCalls& Jpeg() {
    static const JpegCalls calls = [] {
        JpegCalls table;
        LazyLibrary& library = Library();
        QW_JPEG_FUNCTIONS(QW_LAZY_LOAD)
        return table;
    }();
    return calls;
}

} // namespace qw
