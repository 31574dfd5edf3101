#include "pictures/TPicture.h"

#include "pictures/PictureLoader.h"

namespace qw {

void TPicture::LoadFromFile(const std::string& path) {
    LoadedPicture loaded = LoadPictureFile(path); // throws before anything changes
    SetRaster(std::move(loaded.raster), loaded.format);
}

void TPicture::Assign(const TPicture& other) {
    if (&other == this)
        return;
    m_raster = other.m_raster;
    m_format = other.m_format;
    Changed();
}

void TPicture::SetRaster(Raster raster, PictureFormat format) {
    m_raster = std::make_shared<Raster>(std::move(raster));
    m_format = format;
    Changed();
}

void TPicture::Clear() {
    m_raster.reset();
    m_format = PictureFormat::None;
    Changed();
}

Raster* TPicture::MutablePixels() {
    if (!m_raster)
        return nullptr;
    if (m_raster.use_count() > 1)
        m_raster = std::make_shared<Raster>(*m_raster);
    return m_raster.get();
}

void TPicture::Changed() {
    if (OnChange)
        OnChange();
}

} // namespace qw
