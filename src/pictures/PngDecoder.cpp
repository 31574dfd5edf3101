#include "pictures/PngDecoder.h"

#include "pictures/PictureLimits.h"
#include "pictures/RasterStorage.h"
#include "system/Exception.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

namespace qw {
namespace {

static_assert(std::endian::native == std::endian::little, "rows are decoded as B,G,R,A bytes");

// libpng reports errors through a callback that must not return; it longjmps back into
// ReadAll, which only holds plain data, and the message is turned into an exception there.
struct PngInput {
    std::span<const uint8_t> data;
    size_t position = 0;
    char message[256] = {};
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > input->data.size() - input->position)
        png_error(png, "truncated data");
    std::memcpy(out, input->data.data() + input->position, count);
    input->position += count;
}

void OnError(png_structp png, png_const_charp message) {
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(input->message, sizeof input->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Turns libpng's wording into ours ("IDAT: CRC error" -> "CRC error in chunk IDAT").
std::string Describe(const std::string& message) {
    const std::string prefix = "PNG image is not valid: ";
    auto colon = message.find(": ");
    if (colon != std::string::npos) {
        std::string chunk = message.substr(0, colon);
        std::string what = message.substr(colon + 2);
        if (what == "CRC error")
            return prefix + "CRC error in chunk " + chunk;
        if (what == "unknown critical chunk")
            return prefix + "unsupported critical chunk " + chunk;
        return prefix + what + " in chunk " + chunk;
    }
    if (message.empty())
        return prefix + "decoder failure";
    return prefix + message;
}

// Five bytes a chunk: its name and a NUL.
constexpr png_byte kUnusedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf";

class PngReader {
public:
    explicit PngReader(std::span<const uint8_t> data) {
        m_input.data = data;
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_input, OnError, OnWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info)
            throw Exception("PNG image is not valid: out of memory");
    }
    ~PngReader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Reads the header and sets up the transformations to 8-bit B,G,R,A bytes, so that every
    // row lands in memory as 0xAARRGGBB words. False on a libpng error.
    bool ReadHeader(png_uint_32& width, png_uint_32& height, bool& mayHaveAlpha) {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        // Our own size limit decides, with its own message, not libpng's default one.
        png_set_user_limits(m_png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // libpng allocates the declared length of these chunks before reading them, so a file
        // of a few bytes could make it ask for 2 GB. We use none of them; skipped, they are
        // read through a small buffer and dropped.
        png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks,
                                    int(sizeof kUnusedChunks / 5));
        png_set_read_fn(m_png, &m_input, ReadBytes);
        png_read_info(m_png, m_info);
        int bitDepth = 0, colorType = 0;
        png_get_IHDR(m_png, m_info, &width, &height, &bitDepth, &colorType, nullptr, nullptr,
                     nullptr);
        bool transparentKey = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
        mayHaveAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparentKey;
        // The common 8-bit true-colour rows are swizzled by our own loop, which the compiler
        // vectorises; libpng's filler and BGR transforms walk them byte by byte.
        if (bitDepth == 8 && !transparentKey &&
            png_get_interlace_type(m_png, m_info) == PNG_INTERLACE_NONE &&
            (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA)) {
            m_storedChannels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
            png_read_update_info(m_png, m_info);
            if (png_get_rowbytes(m_png, m_info) != size_t(width) * m_storedChannels)
                png_error(m_png, "unsupported pixel layout");
            return true;
        }
        png_set_expand(m_png);
        png_set_scale_16(m_png);
        png_set_gray_to_rgb(m_png);
        png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(m_png);
        m_passes = png_set_interlace_handling(m_png);
        png_read_update_info(m_png, m_info);
        if (png_get_rowbytes(m_png, m_info) != size_t(width) * 4)
            png_error(m_png, "unsupported pixel layout");
        return true;
    }

    bool Interlaced() const { return m_passes > 1; }

    // Decodes every pass of an interlaced image into the raster, which has its full size.
    bool ReadPasses(Raster& raster) {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        for (int pass = 0; pass < m_passes; ++pass)
            for (int y = 0; y < raster.height; ++y)
                png_read_row(m_png, reinterpret_cast<png_bytep>(&raster.At(0, y)), nullptr);
        return true;
    }

    // Appends each row to the raster's reserved pixels through one row buffer, so the pixels
    // are written once and never cleared first.
    bool AppendRows(Raster& raster, std::vector<uint32_t>& row) {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        auto* bytes = reinterpret_cast<png_bytep>(row.data());
        for (int y = 0; y < raster.height; ++y) {
            png_read_row(m_png, bytes, nullptr);
            if (m_storedChannels == 3)
                AppendRgb(raster, bytes);
            else if (m_storedChannels == 4)
                AppendRgba(raster, bytes);
            else
                raster.pixels.insert(raster.pixels.end(), row.begin(), row.end());
        }
        return true;
    }

    const char* Message() const { return m_input.message; }

private:
    static void AppendRgb(Raster& raster, const uint8_t* rgb) {
        size_t first = raster.pixels.size(), width = size_t(raster.width);
        raster.pixels.resize(first + width);
        uint32_t* out = raster.pixels.data() + first;
        for (size_t x = 0; x < width; ++x, rgb += 3)
            out[x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    static void AppendRgba(Raster& raster, const uint8_t* rgba) {
        size_t first = raster.pixels.size(), width = size_t(raster.width);
        raster.pixels.resize(first + width);
        uint32_t* out = raster.pixels.data() + first;
        for (size_t x = 0; x < width; ++x, rgba += 4)
            out[x] = uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 |
                     rgba[2];
    }

    int m_storedChannels = 0; // 3 or 4 when rows are read as stored and swizzled here
    PngInput m_input;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_passes = 1;
};

} // namespace

bool LooksLikePng(std::span<const uint8_t> data) {
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

Raster DecodePng(std::span<const uint8_t> data) {
    if (!LooksLikePng(data))
        throw Exception("PNG image is not valid: bad signature");
    PngReader reader(data);
    png_uint_32 width = 0, height = 0;
    bool mayHaveAlpha = false;
    if (!reader.ReadHeader(width, height, mayHaveAlpha))
        throw Exception(Describe(reader.Message()));
    CheckPictureSize(width, height);
    Raster raster;
    bool read = false;
    if (reader.Interlaced()) {
        raster = Raster{int(width), int(height)};
        read = reader.ReadPasses(raster);
    } else {
        ReserveRaster(raster, int(width), int(height));
        std::vector<uint32_t> row(width);
        read = reader.AppendRows(raster, row);
    }
    if (!read)
        throw Exception(Describe(reader.Message()));
    if (mayHaveAlpha)
        raster.hasAlpha = std::any_of(raster.pixels.begin(), raster.pixels.end(),
                                      [](uint32_t p) { return (p >> 24) != 0xFF; });
    return raster;
}

} // namespace qw
