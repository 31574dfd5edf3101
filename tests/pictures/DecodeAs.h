// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Decoding test bytes as one format, and the message a rejected decode gives.
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qw::test {

inline Raster DecodeAs(const std::vector<uint8_t>& bytes, PictureFormat format) {
    LoadedPicture picture = DecodePicture(bytes, format);
    EXPECT_EQ(picture.format, format);
    return picture.raster;
}

// The decoder's message, or "(decoded)" when it accepted the bytes.
inline std::string FailureAs(const std::vector<uint8_t>& bytes, PictureFormat format) {
    try {
        DecodeAs(bytes, format);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(decoded)";
}

// The loader's message for the file, or "(loaded)" when it loaded.
inline std::string LoadFailure(const std::string& path) {
    try {
        LoadPictureFile(path);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(loaded)";
}

} // namespace qw::test
