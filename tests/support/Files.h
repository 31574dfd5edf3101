// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small files made by tests: temporary folders, and pictures written with the real libraries.
#include "pictures/Raster.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qw::testing {

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder's path, ending in "/".
    const std::string& Path() const { return m_path; }
    // Creates `relative` (and its parents) as folders; returns its full path.
    std::string MakeDir(const std::string& relative) const;
    // Writes bytes to `relative`, creating folders; returns the full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;

private:
    std::string m_path;
};

// A w x h raster whose pixel (x, y) is colour(x, y) (0xAARRGGBB).
Raster MakeRaster(int w, int h, const std::function<uint32_t(int, int)>& colour);

// Picture files, written with libpng / libjpeg / by hand.
void WritePng(const std::string& path, const Raster& raster);
// A w x h PNG whose pixel (x, y) is colour(x, y), written row by row: a tall page without its
// pixels in memory. Without alpha, as 8-bit RGB.
void WritePngRows(const std::string& path, int w, int h,
                  const std::function<uint32_t(int, int)>& colour, bool alpha = true);
void WriteJpeg(const std::string& path, const Raster& raster, int quality = 95);
void WriteBmp24(const std::string& path, const Raster& raster);

} // namespace qw::testing
