// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The picture held by an image component: pixels plus the format they came from. A page is held
// as coded rows instead of flat pixels (see CodedRaster).
#include "pictures/CodedRaster.h"
#include "pictures/PictureLimits.h"
#include "pictures/PictureLoader.h"
#include "pictures/Raster.h"

#include <functional>
#include <memory>
#include <string>

namespace qw {

class PicturePrefetch;
struct LoadedPicture;

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Replaces the picture with the file's contents; on failure keeps the old one and throws.
    // As a page, a PNG file is held coded and may be of any height (LoadPictureFile). With
    // `ahead`, the picture it read ahead of the same file is taken when the file is unchanged.
    // With `keep`, a JPEG is held only in the parts it names (LoadPictureFile).
    void LoadFromFile(const std::string& path, PictureUse use = PictureUse::Picture,
                      PicturePrefetch* ahead = nullptr, PartsToKeep keep = nullptr);
    // Gives this picture its own copy of the other's contents.
    void Assign(const TPicture& other);
    void SetRaster(Raster raster, PictureFormat format);
    void SetCoded(std::shared_ptr<const CodedRaster> coded, PictureFormat format);
    void SetParts(std::shared_ptr<const PartialRaster> parts, PictureFormat format);
    void Clear();

    int Width() const;
    int Height() const;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    bool HasAlpha() const;
    PictureFormat Format() const { return m_format; }
    // The flat pixels; null when the picture is empty or held coded.
    const Raster* Pixels() const { return m_raster.get(); }
    // The coded rows of a page; null otherwise.
    const CodedRaster* Coded() const { return m_coded.get(); }
    // The parts held of a picture held only where it can show; null otherwise.
    const PartialRaster* Parts() const { return m_parts.get(); }
    // Writable pixels for canvas drawing; the picture stays the owner. Null when there are no
    // flat pixels (a coded page is not drawn on).
    Raster* MutablePixels();
    // Tells the picture that its pixels changed through MutablePixels().
    void Changed();

    // Called after every change of contents (the owning image re-sizes and repaints).
    std::function<void()> OnChange;

private:
    std::shared_ptr<Raster> m_raster;             // shared between copies until one of them writes
    std::shared_ptr<const CodedRaster> m_coded;   // never written, so always shared
    std::shared_ptr<const PartialRaster> m_parts; // the same
    PictureFormat m_format = PictureFormat::None;
};

} // namespace qw
