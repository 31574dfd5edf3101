// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one boundary between the C-style channel API and the C++ engine behind it: any exception
// becomes the call's failure value, so none escapes to a caller that cannot handle it.
#include <utility>

namespace qw::audio {

template <class Result, class Body> Result Guarded(Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

} // namespace qw::audio
