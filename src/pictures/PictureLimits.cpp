#include "pictures/PictureLimits.h"

#include "system/Exception.h"

#include <string>

namespace qw {

void CheckPictureSize(int64_t width, int64_t height) {
    if (width > kMaxPictureSide || height > kMaxPictureSide || width < 0 || height < 0 ||
        width * height * 4 > kMaxPictureBytes)
        throw Exception("Picture is too large (" + std::to_string(width) + "x" +
                        std::to_string(height) + ")");
}

} // namespace qw
