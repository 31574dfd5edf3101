// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/PictureLoader.h"
#include "pictures/FontLookup.h"

#include "pictures/BmpDecoder.h"
#include "pictures/EmfDecoder.h"
#include "pictures/IcoDecoder.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PictureLimits.h"
#include "pictures/PngDecoder.h"
#include "pictures/WmfDecoder.h"
#include "system/Exception.h"
#include "system/FileReading.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qw {
namespace {

// No picture within the pixel limits needs a file this large.
constexpr int64_t kMaxPictureFileBytes = int64_t(1) << 30;

struct ExtensionEntry {
    std::string_view extension; // lower case
    PictureFormat format;
};

constexpr std::array<ExtensionEntry, 7> kExtensions{{
    {"bmp", PictureFormat::Bitmap},
    {"ico", PictureFormat::Icon},
    {"wmf", PictureFormat::Metafile},
    {"emf", PictureFormat::Metafile},
    {"jpg", PictureFormat::Jpeg},
    {"jpeg", PictureFormat::Jpeg},
    {"png", PictureFormat::Png},
}};

// The text after the last dot of the file name; a dot in a folder name does not count.
std::string ExtensionOf(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    return path.substr(dot + 1);
}

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
    return text;
}

// Opens a regular file for reading; anything else (missing, a folder, a named pipe, unreadable)
// is "Cannot open". The descriptor is closed with the object.
class PictureFile {
public:
    explicit PictureFile(const std::string& path) {
        // A named pipe cannot stall the open (FileReading.h).
        m_fd = files::OpenForReading(path);
        if (m_fd < 0 || (m_sizeBytes = files::RegularFileSize(m_fd)) < 0) {
            Close();
            throw Exception("Cannot open file " + path);
        }
    }
    ~PictureFile() { Close(); }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    int Fd() const { return m_fd; }
    int64_t SizeBytes() const { return m_sizeBytes; }

private:
    void Close() {
        if (m_fd >= 0)
            files::Close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    int64_t m_sizeBytes = -1;
};

// Refused before its bytes are read: a sparse or mislabelled file of many gigabytes would
// otherwise take them all.
void CheckFileSize(const PictureFile& file) {
    if (file.SizeBytes() > kMaxPictureFileBytes)
        throw PictureTooLarge("Picture file is too large (" + std::to_string(file.SizeBytes()) +
                              " bytes)");
}

// Reads a whole regular file.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    PictureFile file(path);
    CheckFileSize(file);
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(file.SizeBytes()));
    uint8_t chunk[65536];
    for (;;) {
        const int64_t got = files::ReadSome(file.Fd(), chunk, sizeof chunk);
        if (got < 0)
            throw Exception("Cannot open file " + path);
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

} // namespace

LoadedPicture LoadPictureFile(const std::string& path, PictureUse use, PartsToKeep keep) {
    std::string extension = ExtensionOf(path);
    std::string lowered = Lowered(extension);
    auto entry = std::find_if(kExtensions.begin(), kExtensions.end(),
                              [&](const ExtensionEntry& e) { return e.extension == lowered; });
    if (entry == kExtensions.end())
        throw Exception("Unknown picture file extension (." + extension + ")");
    if (entry->format == PictureFormat::Png) {
        // Decoded as it is read, so the file's bytes and the pixels are never both held.
        PictureFile file(path);
        // No file size limit for a page: the coded rows' own limit bounds what it takes.
        if (use == PictureUse::Page)
            return {entry->format, {}, ReadPngPageTopFirst(file.Fd()), nullptr};
        CheckFileSize(file);
        return {entry->format, ReadPng(file.Fd()), nullptr, nullptr};
    }
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    if (keep && entry->format == PictureFormat::Jpeg) {
        PartialRaster held = DecodeJpegParts(bytes, keep);
        if (held.parts.size() == 1 && held.parts[0].raster.width == held.width &&
            held.parts[0].raster.height == held.height)
            return {entry->format, std::move(held.parts[0].raster), nullptr, nullptr};
        return {entry->format, {}, nullptr, std::make_shared<PartialRaster>(std::move(held))};
    }
    return DecodePicture(bytes, entry->format);
}

LoadedPicture DecodePicture(std::span<const uint8_t> data, PictureFormat format) {
    switch (format) {
    case PictureFormat::Png:
        return {format, DecodePng(data), nullptr, nullptr};
    case PictureFormat::Jpeg:
        return {format, DecodeJpeg(data), nullptr, nullptr};
    case PictureFormat::Bitmap:
        return {format, DecodeBmp(data), nullptr, nullptr};
    case PictureFormat::Icon:
        return {format, DecodeIco(data), nullptr, nullptr};
    case PictureFormat::Metafile: {
        const auto turn = TakeTurnAtTheFonts();
        // Both extensions accept both kinds; the content tells them apart.
        return {format, LooksLikeEmf(data) ? DecodeEmf(data) : DecodeWmf(data), nullptr, nullptr};
    }
    case PictureFormat::None:
        break;
    }
    throw Exception("No picture format given");
}

} // namespace qw
