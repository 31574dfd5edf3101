// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The layout of a built-in PNG decoded at build time: a 16-byte header of little-endian 32-bit
// words (magic, width, height, flags with 1 = some pixel has alpha), then width * height
// 0xAARRGGBB words.
#include <cstdint>

namespace qw::assets {

constexpr uint32_t kDecodedMagic = 0x31525751u; // "QWR1"
constexpr uint32_t kDecodedHasAlpha = 1u;
constexpr int kDecodedHeaderWords = 4;

} // namespace qw::assets
