// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/PictureLimits.h"

#include <string>

namespace qw {

// Turns a declared size over the flat limits into an exception whose text carries both numbers.
void ThrowPictureTooLarge(int64_t width, int64_t height) {
    throw PictureTooLarge("Picture is too large (" + std::to_string(width) + "x" +
                          std::to_string(height) + ")");
}

void CheckPictureSize(int64_t width, int64_t height) {
    // Sides are tested first, so the product cannot overflow: it is at most 16384 * 16384 * 4.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width < 0 || height < 0 ||
        width * height * 4 > kMaxPictureBytes)
        ThrowPictureTooLarge(width, height);
}

} // namespace qw
