// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Bitmaps stored inside metafile records (device-independent bitmaps with their info header).
#include "pictures/Raster.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qw {

extern const char* const kMetafileInvalid; // "Metafile is not valid"

// As `bitsOffset`: the rows follow the info header and its colour table at once.
constexpr size_t kDibBitsFollowHeader = 0;

// Decodes the bitmap whose info header starts at `headerOffset` and whose rows start at
// `bitsOffset`, both inside `record`. A bitmap that is unusable makes the whole metafile
// unusable: throws qw::Exception "Metafile is not valid".
// `colorUse` is the record's usage field: 0 for colours, 1 for palette indices.
Raster DecodeMetafileDib(std::span<const uint8_t> record, size_t headerOffset, size_t bitsOffset,
                         uint32_t colorUse);

} // namespace qw
