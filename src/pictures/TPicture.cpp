// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/TPicture.h"

#include "pictures/PictureLoader.h"
#include "pictures/PicturePrefetch.h"

#include <algorithm>

namespace qw {

// Keeps a picture in at most one of three forms (flat raster, coded rows or parts): each setter
// drops the other two, then reports through Changed(). LoadFromFile picks the setter by what the
// loader returned. Assigned pictures share storage until MutablePixels separates a flat raster for
// writing, after which the writer calls Changed() itself.
void TPicture::LoadFromFile(const std::string& path, PictureUse use, PicturePrefetch* ahead,
                            PartsToKeep keep) {
    std::optional<LoadedPicture> early;
    if (ahead)
        early = ahead->Take(path, use, keep);
    // Throws before anything changes.
    LoadedPicture loaded = early ? std::move(*early) : LoadPictureFile(path, use, keep);
    // Parts and page are tested first; the flat raster is what remains when neither is set.
    if (loaded.parts) {
        SetParts(std::move(loaded.parts), loaded.format);
        return;
    }
    if (loaded.page) {
        SetCoded(std::move(loaded.page), loaded.format);
        return;
    }
    SetRaster(std::move(loaded.raster), loaded.format);
}

void TPicture::Assign(const TPicture& other) {
    // Assigning a picture to itself changes nothing, so OnChange is not called.
    if (&other == this)
        return;
    m_raster = other.m_raster;
    m_coded = other.m_coded;
    m_parts = other.m_parts;
    m_format = other.m_format;
    Changed();
}

void TPicture::SetRaster(Raster raster, PictureFormat format) {
    m_raster = std::make_shared<Raster>(std::move(raster));
    m_coded.reset();
    m_parts.reset();
    m_format = format;
    Changed();
}

void TPicture::SetCoded(std::shared_ptr<const CodedRaster> coded, PictureFormat format) {
    m_raster.reset();
    m_parts.reset();
    m_coded = std::move(coded);
    m_format = format;
    Changed();
}

void TPicture::SetParts(std::shared_ptr<const PartialRaster> parts, PictureFormat format) {
    m_raster.reset();
    m_coded.reset();
    m_parts = std::move(parts);
    m_format = format;
    Changed();
}

void TPicture::Clear() {
    m_raster.reset();
    m_coded.reset();
    m_parts.reset();
    m_format = PictureFormat::None;
    Changed();
}

int TPicture::Width() const {
    return m_coded ? m_coded->Width() : m_raster ? m_raster->width : m_parts ? m_parts->width : 0;
}

// Tests the same forms as Width(); an empty picture gives 0.
int TPicture::Height() const {
    return m_coded    ? m_coded->Height()
           : m_raster ? m_raster->height
           : m_parts  ? m_parts->height
                      : 0;
}

bool TPicture::HasAlpha() const {
    if (m_parts)
        return std::any_of(m_parts->parts.begin(), m_parts->parts.end(),
                           [](const RasterPart& part) { return part.raster.hasAlpha; });
    return m_coded ? m_coded->HasAlpha() : m_raster && m_raster->hasAlpha;
}

Raster* TPicture::MutablePixels() {
    if (!m_raster)
        return nullptr;
    // After one Assign the count is 2: the first picture to write copies the pixels, the count
    // falls to 1, and the other then writes in place.
    if (m_raster.use_count() > 1)
        m_raster = std::make_shared<Raster>(*m_raster);
    return m_raster.get();
}

// The setters call this last, so OnChange already sees the new contents and size.
void TPicture::Changed() {
    if (OnChange)
        OnChange();
}

} // namespace qw
