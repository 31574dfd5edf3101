#pragma once
// The largest picture any decoder will allocate pixels for.
#include "system/Exception.h"

#include <cstdint>
#include <string>

namespace qw {

constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureBytes = int64_t(256) << 20; // 4 bytes per pixel

// The failure for a picture over the limits, distinct so that a container format (an icon
// holding a PNG) can pass it on unchanged.
class PictureTooLarge : public Exception {
public:
    using Exception::Exception;
};

// Throws PictureTooLarge "Picture is too large (%dx%d)" when a picture of this size must not be
// decoded. Every decoder calls it with the declared size before it allocates the raster.
void CheckPictureSize(int64_t width, int64_t height);

} // namespace qw
