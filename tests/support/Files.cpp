// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/Files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <random>
#include <stdexcept>

namespace qw::testing {

// Gives tests a private folder on disk and fills it with raw bytes or with PNG, JPEG and 24-bit
// BMP pictures. Pixels come from a Raster or from a colour function as 0xAARRGGBB, and each
// picture writer reorders them into its format's byte order, one row at a time. PNG and JPEG go
// through libpng and libjpeg, while the BMP is assembled by hand in memory. Folders and files made
// through a TempDir live only as long as that object.
TempDir::TempDir() {
    // A name nobody holds, made by this process alone: create_directory fails where it exists.
    static std::mt19937_64 random{std::random_device{}()};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // With an error code, create_directory returns false both for a name already taken and for a
    // real failure, so a base that cannot be written to uses up all 100 attempts before the throw.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        // The mask keeps 48 bits, which is 12 hex digits: 8 + 12 characters and the terminator fit
        // the 32 bytes.
        std::snprintf(name, sizeof name, "qw-test-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const std::filesystem::path path = base / name;
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec)) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            // The final "/" lets the other methods and the callers append a relative name
            // directly.
            m_path = path.string() + "/";
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    // Error codes are used throughout because an exception leaving a destructor ends the program.
    // Each folder gets its permissions back before increment steps into it, so one set to mode 0
    // can still be emptied.
    std::error_code ec;
    // Make unreadable folders removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(m_path + relative);
    return m_path + relative;
}

// An existing file is replaced. The length comes from the string, so zero bytes inside it are
// written too.
std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = m_path + relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return p.string();
}

Raster MakeRaster(int w, int h, const std::function<uint32_t(int, int)>& colour) {
    Raster r(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r.At(x, y) = colour(x, y);
    return r;
}

void WritePng(const std::string& path, const Raster& raster) {
    WritePngRows(path, raster.width, raster.height,
                 [&raster](int x, int y) { return raster.At(x, y); });
}

// Calls `colour` once per pixel, left to right and top to bottom, and holds a single row in
// memory.
void WritePngRows(const std::string& path, int w, int h,
                  const std::function<uint32_t(int, int)>& colour, bool alpha) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below jumps back here with a non-zero result, so the handles and
    // the file are released before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("png write failed");
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t channels = alpha ? 4 : 3;
    std::vector<png_byte> row(size_t(w) * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // 0xFF40C040 becomes the bytes 40 C0 40, then FF when alpha is written.
            uint32_t p = colour(x, y);
            png_byte* q = &row[size_t(x) * channels];
            q[0] = png_byte(p >> 16);
            q[1] = png_byte(p >> 8);
            q[2] = png_byte(p);
            if (alpha)
                q[3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void WriteJpeg(const std::string& path, const Raster& raster, int quality) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which can itself report an
    // error.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(raster.width);
    c.image_height = JDIMENSION(raster.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so the input fields come first; it also sets a
    // quality, so jpeg_set_quality comes after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(raster.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (c.next_scanline < c.image_height) {
        int y = int(c.next_scanline);
        for (int x = 0; x < raster.width; ++x) {
            uint32_t p = raster.At(x, y);
            row[size_t(x) * 3] = JSAMPLE(p >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(p >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

void WriteBmp24(const std::string& path, const Raster& raster) {
    // Rows are padded to a multiple of 4 bytes: width 50 gives 150 bytes of pixels, a stride of
    // 152 and 2 bytes of padding.
    int stride = (raster.width * 3 + 3) & ~3;
    uint32_t dataSize = uint32_t(stride) * uint32_t(raster.height);
    std::string b;
    auto u16 = [&](uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    b += "BM";
    // The pixels start after 14 bytes of file header and 40 of info header, 54 in all.
    u32(54 + dataSize);
    u32(0);
    u32(54);
    u32(40);
    u32(uint32_t(raster.width));
    u32(uint32_t(raster.height));
    u16(1);
    u16(24);
    u32(0);
    u32(dataSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // A positive height in the header means that the bottom row is stored first.
    for (int y = raster.height - 1; y >= 0; --y) {
        for (int x = 0; x < raster.width; ++x) {
            uint32_t p = raster.At(x, y);
            b += char(p & 0xFF);
            b += char((p >> 8) & 0xFF);
            b += char((p >> 16) & 0xFF);
        }
        b.append(size_t(stride - raster.width * 3), '\0');
    }
    std::ofstream(path, std::ios::binary).write(b.data(), std::streamsize(b.size()));
}

} // namespace qw::testing
