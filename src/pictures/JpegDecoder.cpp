// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/JpegDecoder.h"

#include "pictures/JpegCalls.h"
#include "pictures/PictureLimits.h"
#include "pictures/RasterStorage.h"
#include "system/Exception.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>
// clang-format off: jpeglib.h needs FILE from <cstdio> first.
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

namespace qw {
namespace {

static_assert(std::endian::native == std::endian::little,
              "JCS_EXT_BGRA bytes are 0xAARRGGBB words only on little-endian machines");

// Coefficient buffers of progressive pictures are the one large allocation inside libjpeg;
// past this it fails with its own "no backing store" error instead of eating memory.
constexpr long kMaxLibraryMemoryBytes = 640L << 20;

// libjpeg's errors longjmp back into the reader's methods, which hold only plain data; the
// message code is kept and becomes the exception there.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    int code = 0;
};

[[noreturn]] void OnErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->code = info->err->msg_code;
    std::longjmp(errors->jump, 1);
}

// Warnings about odd but complete data are ignored (extra bytes between markers, an odd
// progression). Warnings that mean pixels are missing fail like errors: libjpeg would fill the
// rest with grey and report success for a truncated or cut-off file.
void OnMessage(j_common_ptr info, int level) {
    int code = info->err->msg_code;
    if (level == -1 &&
        (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE))
        OnErrorExit(info);
}

void OnOutputMessage(j_common_ptr) {}

class JpegReader {
public:
    explicit JpegReader(std::span<const uint8_t> data) : m_data(data) {
        m_info.err = Jpeg().jpeg_std_error(&m_errors.manager);
        m_errors.manager.error_exit = OnErrorExit;
        m_errors.manager.emit_message = OnMessage;
        m_errors.manager.output_message = OnOutputMessage;
    }
    ~JpegReader() {
        if (m_created)
            Jpeg().jpeg_destroy_decompress(&m_info);
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Reads the markers up to the first scan and chooses the output colour space.
    bool ReadHeader() {
        if (setjmp(m_errors.jump))
            return false;
        Jpeg().jpeg_CreateDecompress(&m_info, JPEG_LIB_VERSION, sizeof m_info);
        m_created = true;
        m_info.mem->max_memory_to_use = kMaxLibraryMemoryBytes;
        Jpeg().jpeg_mem_src(&m_info, m_data.data(), static_cast<unsigned long>(m_data.size()));
        Jpeg().jpeg_read_header(&m_info, TRUE);
        m_cmyk = m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK;
        m_info.out_color_space = m_cmyk ? JCS_CMYK : JCS_EXT_BGRA;
        return true;
    }

    int Width() const { return int(m_info.image_width); }
    int Height() const { return int(m_info.image_height); }

    // Appends every scanline to the raster's reserved pixels through one row buffer, so the
    // pixels are written once and never cleared first.
    bool ReadPixels(Raster& raster, std::vector<uint32_t>& row) {
        if (setjmp(m_errors.jump))
            return false;
        Jpeg().jpeg_start_decompress(&m_info);
        if (m_info.output_width != JDIMENSION(raster.width) ||
            m_info.output_height != JDIMENSION(raster.height) || m_info.output_components != 4)
            ERREXIT(&m_info, JERR_CONVERSION_NOTIMPL);
        JSAMPROW rowBytes = reinterpret_cast<JSAMPROW>(row.data());
        while (m_info.output_scanline < m_info.output_height) {
            if (Jpeg().jpeg_read_scanlines(&m_info, &rowBytes, 1) != 1) {
                m_errors.code = JWRN_JPEG_EOF; // a source in memory never waits for more
                return false;
            }
            if (m_cmyk)
                CmykToRgb(row, m_info.saw_Adobe_marker != 0);
            raster.pixels.insert(raster.pixels.end(), row.begin(), row.end());
        }
        Jpeg().jpeg_finish_decompress(&m_info);
        return true;
    }

    // Decodes every scanline through one row buffer, copying into the parts the rows they hold.
    bool ReadParts(PartialRaster& held, std::vector<uint32_t>& row) {
        if (setjmp(m_errors.jump))
            return false;
        Jpeg().jpeg_start_decompress(&m_info);
        if (m_info.output_width != JDIMENSION(held.width) ||
            m_info.output_height != JDIMENSION(held.height) || m_info.output_components != 4)
            ERREXIT(&m_info, JERR_CONVERSION_NOTIMPL);
        JSAMPROW rowBytes = reinterpret_cast<JSAMPROW>(row.data());
        while (m_info.output_scanline < m_info.output_height) {
            const int y = int(m_info.output_scanline);
            if (Jpeg().jpeg_read_scanlines(&m_info, &rowBytes, 1) != 1) {
                m_errors.code = JWRN_JPEG_EOF;
                return false;
            }
            bool converted = false;
            for (RasterPart& part : held.parts) {
                if (y < part.y || y >= part.y + part.raster.height)
                    continue;
                if (m_cmyk && !converted)
                    CmykToRgb(row, m_info.saw_Adobe_marker != 0);
                converted = true;
                std::copy(row.begin() + part.x, row.begin() + part.x + part.raster.width,
                          part.raster.pixels.begin() + ptrdiff_t(y - part.y) * part.raster.width);
            }
        }
        Jpeg().jpeg_finish_decompress(&m_info);
        return true;
    }

    int ErrorCode() const { return m_errors.code; }

private:
    // libjpeg gives C,M,Y,K bytes; Adobe's files store them inverted (255 = no ink).
    static void CmykToRgb(std::vector<uint32_t>& row, bool inverted) {
        for (uint32_t& pixel : row) {
            auto* bytes = reinterpret_cast<uint8_t*>(&pixel);
            uint32_t c = bytes[0], m = bytes[1], y = bytes[2], k = bytes[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
            pixel = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }

    std::span<const uint8_t> m_data;
    jpeg_decompress_struct m_info{};
    JpegErrors m_errors;
    bool m_created = false;
    bool m_cmyk = false;
};

[[noreturn]] void Fail(int code) {
    throw Exception("JPEG error #" + std::to_string(code));
}

} // namespace

Raster DecodeJpeg(std::span<const uint8_t> data) {
    JpegReader reader(data);
    if (!reader.ReadHeader())
        Fail(reader.ErrorCode());
    CheckPictureSize(reader.Width(), reader.Height());
    Raster raster;
    ReserveRaster(raster, reader.Width(), reader.Height());
    std::vector<uint32_t> row(size_t(raster.width));
    if (!reader.ReadPixels(raster, row))
        Fail(reader.ErrorCode());
    return raster;
}

PartialRaster DecodeJpegParts(std::span<const uint8_t> data,
                              std::vector<Rect> (*keep)(int width, int height)) {
    JpegReader reader(data);
    if (!reader.ReadHeader())
        Fail(reader.ErrorCode());
    CheckPictureSize(reader.Width(), reader.Height());
    PartialRaster held;
    held.width = reader.Width();
    held.height = reader.Height();
    const Rect whole = Rect::FromSize(0, 0, held.width, held.height);
    for (const Rect& wanted : keep(held.width, held.height)) {
        const Rect r = wanted.Intersect(whole);
        if (!r.Empty())
            held.parts.push_back({r.left, r.top, Raster(r.Width(), r.Height())});
    }
    std::vector<uint32_t> row(size_t(held.width));
    if (!reader.ReadParts(held, row))
        Fail(reader.ErrorCode());
    return held;
}

} // namespace qw
