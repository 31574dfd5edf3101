// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/TPicture.h"

#include "pictures/PictureLoader.h"
#include "pictures/PicturePrefetch.h"

namespace qw {

// Holds a picture as flat pixels or as coded rows: setting one form drops the other, so at most
// one pointer is set, and the size and alpha queries read whichever is there. Each replacement
// ends in Changed(), which runs OnChange once the new state is complete.
void TPicture::LoadFromFile(const std::string& path, PictureUse use, PicturePrefetch* ahead) {
    std::optional<LoadedPicture> early;
    if (ahead)
        early = ahead->Take(path, use);
    // Throws before anything changes.
    LoadedPicture loaded = early ? std::move(*early) : LoadPictureFile(path, use);
    if (loaded.page) {
        SetCoded(std::move(loaded.page), loaded.format);
        return;
    }
    SetRaster(std::move(loaded.raster), loaded.format);
}

void TPicture::Assign(const TPicture& other) {
    if (&other == this)
        return;
    // Only the pointers are copied; flat pixels stay shared until MutablePixels() separates them.
    m_raster = other.m_raster;
    m_coded = other.m_coded;
    m_format = other.m_format;
    Changed();
}

void TPicture::SetRaster(Raster raster, PictureFormat format) {
    m_raster = std::make_shared<Raster>(std::move(raster));
    m_coded.reset();
    m_format = format;
    Changed();
}

void TPicture::SetCoded(std::shared_ptr<const CodedRaster> coded, PictureFormat format) {
    m_raster.reset();
    m_coded = std::move(coded);
    m_format = format;
    Changed();
}

void TPicture::Clear() {
    m_raster.reset();
    m_coded.reset();
    m_format = PictureFormat::None;
    Changed();
}

int TPicture::Width() const {
    // With neither form held the width is 0, which makes Empty() true.
    return m_coded ? m_coded->Width() : m_raster ? m_raster->width : 0;
}

int TPicture::Height() const {
    return m_coded ? m_coded->Height() : m_raster ? m_raster->height : 0;
}

bool TPicture::HasAlpha() const {
    return m_coded ? m_coded->HasAlpha() : m_raster && m_raster->hasAlpha;
}

Raster* TPicture::MutablePixels() {
    if (!m_raster)
        return nullptr;
    // Writing in place would alter the other pictures sharing these pixels. With two sharers, the
    // first to write gets the copy and the other becomes sole owner.
    if (m_raster.use_count() > 1)
        m_raster = std::make_shared<Raster>(*m_raster);
    return m_raster.get();
}

void TPicture::Changed() {
    if (OnChange)
        OnChange();
}

} // namespace qw
