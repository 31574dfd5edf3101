// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The skin's pictures, built into the executable from the files beside this header.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qw::assets {

// The bytes of the built-in file `name` (for example "background.png"); empty when there is none.
std::span<const uint8_t> Get(std::string_view name);

// A built-in PNG as the build decoded it: 0xAARRGGBB words, row-major, in read-only program data.
struct DecodedPixels {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::span<const uint32_t> pixels; // empty when `name` has no decoded form
};

// The decoded form of the built-in PNG `name`, made at build time by the program's own decoder
// from the same file that Get returns.
DecodedPixels GetDecoded(std::string_view name);

// Lets the system take back the memory of `decoded`'s pixels once they have been copied: they
// are program data, read again from the executable if they are used again.
void ReleaseDecoded(const DecodedPixels& decoded);

} // namespace qw::assets
