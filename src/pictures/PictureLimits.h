// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The largest pictures any decoder will take.
#include "system/Exception.h"

#include <cstdint>
#include <string>

namespace qw {

// A picture shown whole (the HIRES box, the full-screen view, the skin) is held flat, 4 bytes a
// pixel, and is refused over 16384 pixels a side or 256 MB. A page (ASCII and INFO) is held as
// coded rows and may be of any height whose coded form fits in the same 256 MB; its width keeps
// the 16384 limit.
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureBytes = int64_t(256) << 20;

// Which of those guards a load answers to.
enum class PictureUse { Picture, Page };

// The failure for a picture over the limits, distinct so that a container format (an icon
// holding a PNG) can pass it on unchanged.
class PictureTooLarge : public Exception {
public:
    using Exception::Exception;
};

// "Picture is too large (%dx%d)" with the picture's declared size.
[[noreturn]] void ThrowPictureTooLarge(int64_t width, int64_t height);

// Throws PictureTooLarge when a flat picture of this size must not be decoded. Every decoder
// calls it with the declared size before it allocates the raster.
void CheckPictureSize(int64_t width, int64_t height);

} // namespace qw
