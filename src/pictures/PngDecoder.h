// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// PNG pictures through libpng, every colour type and bit depth, interlaced or not; the image
// data of the common 8-bit RGB and RGBA images inflated whole with libdeflate.
#include "pictures/CodedRaster.h"
#include "pictures/PictureLimits.h"
#include "pictures/Raster.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qw {

// How rows stored as 8-bit RGB or RGBA are inflated: the whole image data at once with
// libdeflate where it is sound and not too large (the rest row by row through libpng), or all
// row by row through libpng. Both give the same pixels and the same failures.
enum class PngInflate { WholeWhereSound, RowByRow };

// True when the data starts with the PNG signature.
bool LooksLikePng(std::span<const uint8_t> data);

// The width times the height that a PNG's header declares, from the file's first 24 bytes (the
// signature and the start of IHDR); 0 when they are not those of a PNG.
uint64_t DeclaredPngPixels(std::span<const uint8_t> head);
// The same for the file at `path`, of which no more is read; 0 when it cannot be read.
uint64_t DeclaredPngPixels(const std::string& path);

// Decodes a whole PNG file held in memory into 8-bit 0xAARRGGBB: 16-bit samples are scaled to
// 8 bits, palettes and grey are expanded, tRNS becomes alpha, gamma is not applied. Throws
// qw::Exception "PNG image is not valid: <what>" or "Picture is too large (WxH)".
Raster DecodePng(std::span<const uint8_t> data, PngInflate inflate = PngInflate::WholeWhereSound);

// The same pixels as a page: coded rows of any height, refused with "Picture is too large
// (WxH)" when they would take more than maxBytes (or the width is over 16384). An interlaced
// image is decoded flat first, so it keeps the limits of a flat picture.
CodedRaster DecodePngPage(std::span<const uint8_t> data, size_t maxBytes = kMaxPictureBytes,
                          PngInflate inflate = PngInflate::WholeWhereSound);
// As DecodePngPage, reading the file `fd` from its current offset as the rows are decoded, so
// that the file is never held whole. The caller keeps and closes `fd`.
CodedRaster ReadPngPage(int fd, size_t maxBytes = kMaxPictureBytes);
// As ReadPngPage, for pages shown from their top: where the page is stored as 8-bit RGB rows
// of sound image data, its first kPageRowsAtOnce rows are decoded now and the others on a thread
// of their own, and a row read before that thread got there is decoded by its reader at once
// (CodedRasterBuilder::FinishInBackground). Every failure is known when it
// returns, as with ReadPngPage; so is whether the page is too large.
constexpr int kPageRowsAtOnce = 1024;
std::shared_ptr<const CodedRaster> ReadPngPageTopFirst(int fd, size_t maxBytes = kMaxPictureBytes);
// As DecodePng, reading the file `fd` as the rows are decoded, so that the file's bytes and
// the pixels are not both held. The caller keeps and closes `fd`.
Raster ReadPng(int fd);

} // namespace qw
