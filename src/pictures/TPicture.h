#pragma once
// The picture held by an image component: pixels plus the format they came from.
#include "pictures/Raster.h"

#include <functional>
#include <memory>
#include <string>

namespace qw {

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Replaces the picture with the file's contents; on failure keeps the old one and throws.
    void LoadFromFile(const std::string& path);
    // Gives this picture its own copy of the other's contents.
    void Assign(const TPicture& other);
    void SetRaster(Raster raster, PictureFormat format);
    void Clear();

    int Width() const { return m_raster ? m_raster->width : 0; }
    int Height() const { return m_raster ? m_raster->height : 0; }
    bool Empty() const { return !m_raster || m_raster->Empty(); }
    PictureFormat Format() const { return m_format; }
    const Raster* Pixels() const { return m_raster.get(); }
    // Writable pixels for canvas drawing; the picture stays the owner.
    Raster* MutablePixels();
    // Tells the picture that its pixels changed through MutablePixels().
    void Changed();

    // Called after every change of contents (the owning image re-sizes and repaints).
    std::function<void()> OnChange;

private:
    std::shared_ptr<Raster> m_raster; // shared between copies until one of them writes
    PictureFormat m_format = PictureFormat::None;
};

} // namespace qw
