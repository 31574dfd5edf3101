// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every picture fuzz target checks: a decoder either gives a whole raster within the size
// limits or throws qw::Exception. Any other exception escapes and libFuzzer reports it.
#include "pictures/CodedRaster.h"
#include "pictures/PictureLimits.h"
#include "pictures/PngDecoder.h"
#include "pictures/Raster.h"
#include "system/Exception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qw::fuzz {

// zlib's refusals of the deflate codes the format leaves unused, which libdeflate reads: the one
// way the image data of a PNG inflated whole may decode where libpng's row by row does not.
inline bool RefusedForUnusedCodes(const std::string& failure) {
    for (const char* zlib : {"too many length or distance symbols", "invalid literal/length code",
                             "invalid distance code"})
        if (failure.find(zlib) != std::string::npos)
            return true;
    return false;
}

// Larger inputs only slow the search down; no seed comes near this.
constexpr size_t kMaxPictureInput = 1 << 20;

inline void CheckRaster(const Raster& raster) {
    if (raster.width <= 0 || raster.height <= 0 || raster.width > kMaxPictureSide ||
        raster.height > kMaxPictureSide)
        __builtin_trap();
    if (raster.pixels.size() != size_t(raster.width) * size_t(raster.height))
        __builtin_trap();
    // The painter trusts hasAlpha to pick its blend; reading every pixel for it also lets the
    // sanitizers see pixels the decoder left unset.
    bool belowOpaque = false;
    for (uint32_t pixel : raster.pixels)
        belowOpaque |= (pixel >> 24) != 0xFF;
    if (belowOpaque != raster.hasAlpha)
        __builtin_trap();
}

// Pages past this many pixels are left to the unit tests: a bomb of a megabyte can inflate to a
// gigabyte of rows, which only slows the search down.
constexpr uint64_t kMaxPagePixels = uint64_t(1) << 26;

// The width times the height a PNG's header declares (0 when there is no header).
inline uint64_t DeclaredPngPixels(const uint8_t* data, size_t size) {
    return qw::DeclaredPngPixels(std::span<const uint8_t>(data, size));
}

// A page: every row reads whole and in parts (the sanitizers see any read outside its codes),
// within the limit on what a page may take, and equal to the flat raster when there is one.
inline void CheckPage(const CodedRaster& page, const Raster* flat) {
    const int w = page.Width(), h = page.Height();
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || page.StoredBytes() > size_t(kMaxPictureBytes))
        __builtin_trap();
    if (flat && (flat->width != w || flat->height != h || flat->hasAlpha != page.HasAlpha()))
        __builtin_trap();
    std::vector<uint32_t> row(static_cast<size_t>(w)), part(static_cast<size_t>(w));
    bool belowOpaque = false;
    for (int y = 0; y < h; ++y) {
        page.ReadRow(y, 0, w, row.data());
        page.ReadRow(y, w / 2, w - w / 2, part.data());
        if (!std::equal(part.begin(), part.begin() + (w - w / 2), row.begin() + w / 2))
            __builtin_trap();
        if (flat && !std::equal(row.begin(), row.end(), flat->pixels.begin() + long(y) * w))
            __builtin_trap();
        for (uint32_t pixel : row)
            belowOpaque |= (pixel >> 24) != 0xFF;
    }
    if (belowOpaque != page.HasAlpha())
        __builtin_trap();
}

template <typename Decode> int DecodeOrFail(const uint8_t* data, size_t size, Decode decode) {
    if (size > kMaxPictureInput)
        return 0;
    try {
        CheckRaster(decode(std::span<const uint8_t>(data, size)));
    } catch (const Exception&) {
        // the reader sees the message; nothing else to check
    }
    return 0;
}

} // namespace qw::fuzz
