#pragma once
// What every picture fuzz target checks: a decoder either gives a whole raster within the size
// limits or throws qw::Exception. Any other exception escapes and libFuzzer reports it.
#include "pictures/PictureLimits.h"
#include "pictures/Raster.h"
#include "system/Exception.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qw::fuzz {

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
