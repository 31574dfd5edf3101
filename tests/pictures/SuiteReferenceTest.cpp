// SPDX-License-Identifier: GPL-2.0-or-later
// The public suites define what their files show: each file is checked against the same
// picture decoded another way, or against its twins in another encoding.
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <png.h>

namespace qw {
namespace {

namespace fs = std::filesystem;

// Compares what LoadPictureFile makes of a picture corpus on disk with an independent answer. PNG
// and JPEG files are decoded a second time by calling libpng and libjpeg directly, and both
// results are compared as 0xAARRGGBB pixels. BMP and icon files are compared with other files that
// hold the same picture in another encoding, and a few fixed pixels anchor the results to known
// colours. Each test first looks for the corpus folder and is skipped when it is absent.
fs::path PicturesDir() {
    return fs::path(QW_CORPUS_DIR) / "pictures";
}

// Has to stand directly in a test body, because GTEST_SKIP returns from the function it is in. The
// caller supplies the closing semicolon.
#define SKIP_WITHOUT_CORPUS()                                                                      \
    if (!fs::is_directory(PicturesDir()))                                                          \
    GTEST_SKIP() << "picture corpus not found at " << PicturesDir()

Raster Load(const fs::path& path) {
    return LoadPictureFile(path.string()).raster;
}

// libpng's whole-image read with its own expansions, turned into 0xAARRGGBB here: a second
// path to the same pixels that shares none of the decoder's row handling.
Raster ReadPngWhole(const fs::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Raster raster;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // EXPAND turns palettes, low-depth grey and tRNS into 8-bit samples with alpha where
        // needed, SCALE_16 scales 16 bits to 8 instead of dropping the low byte, and GRAY_TO_RGB
        // triples grey. What remains is 3 or 4 channels of 8 bits, which the copy loop relies on.
        png_read_png(png, info,
                     PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16 | PNG_TRANSFORM_GRAY_TO_RGB,
                     nullptr);
        int width = int(png_get_image_width(png, info)),
            height = int(png_get_image_height(png, info));
        int channels = png_get_channels(png, info);
        png_bytepp rows = png_get_rows(png, info);
        raster = Raster{width, height};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The rows belong to libpng and go away with the read struct, so the pixels are
                // copied out before it is destroyed.
                const png_byte* p = rows[y] + x * channels;
                uint32_t a = channels == 4 ? p[3] : 0xFF;
                raster.At(x, y) = a << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return raster;
}

TEST(PngSuite, EveryImageMatchesLibpngsWholeImageRead) {
    SKIP_WITHOUT_CORPUS();
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(PicturesDir() / "png")) {
        if (entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        Raster ours = Load(entry.path()), reference = ReadPngWhole(entry.path());
        // A wrong size ends the whole test, while a pixel mismatch below is recorded and the loop
        // goes on to the next file.
        ASSERT_EQ(ours.width, reference.width);
        ASSERT_EQ(ours.height, reference.height);
        EXPECT_EQ(ours.pixels, reference.pixels);
        ++compared;
    }
    // Without this count, an empty or nearly empty folder would pass with nothing compared.
    EXPECT_GT(compared, 100);
}

TEST(PngSuite, InterlacedImagesEqualTheirStoredTwins) {
    SKIP_WITHOUT_CORPUS();
    for (const auto& entry : fs::directory_iterator(PicturesDir() / "png")) {
        std::string name = entry.path().filename().string();
        // basi0g08 / basn0g08, s09i3p02 / s09n3p02, ...
        if (name.size() != 12 || name[3] != 'i')
            continue;
        std::string twin = name;
        twin[3] = 'n';
        if (!fs::exists(entry.path().parent_path() / twin))
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(Load(entry.path()).pixels, Load(entry.path().parent_path() / twin).pixels);
    }
}

TEST(PngSuite, KnownPixels) {
    SKIP_WITHOUT_CORPUS();
    fs::path dir = PicturesDir() / "png";
    // Palette index 0 of tbbn3p08 is fully transparent in its tRNS chunk (corner pixels).
    Raster transparent = Load(dir / "tbbn3p08.png");
    // The shift leaves only the alpha byte, so the colour under the transparent pixel is not
    // tested.
    EXPECT_EQ(transparent.At(0, 0) >> 24, 0u);
    EXPECT_TRUE(transparent.hasAlpha);
    // basn0g16 is a 16-bit grey ramp starting black at the top-left; reduced to 8 bits.
    Raster grey = Load(dir / "basn0g16.png");
    EXPECT_EQ(grey.At(0, 0), 0xFF000000u);
    EXPECT_FALSE(grey.hasAlpha);
    // Compares blue with green at one pixel inside the ramp.
    EXPECT_EQ(grey.At(5, 5) & 0xFF, grey.At(5, 5) >> 8 & 0xFF) << "grey stays grey";
}

TEST(BmpSuite, EncodingsOfOnePictureDecodeAlike) {
    SKIP_WITHOUT_CORPUS();
    fs::path dir = PicturesDir() / "bmp";
    // Each group holds one picture in different encodings that lose nothing against the first.
    const std::vector<std::vector<const char*>> groups = {
        {"rgb24.bmp", "rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp",
         "questionable/rgb32-xbgr.bmp", "questionable/rgb32h52.bmp",
         "questionable/rgb32fakealpha.bmp", "questionable/rgb24png.bmp"},
        {"pal8.bmp", "pal8-0.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp",
         "pal8v5.bmp", "questionable/pal8os2sp.bmp", "questionable/pal8os2v2-16.bmp",
         "questionable/pal8offs.bmp", "questionable/pal8oversizepal.bmp"},
        {"pal4.bmp", "pal4rle.bmp"},
        {"pal1.bmp", "pal1wb.bmp"},
        {"rgb16.bmp", "rgb16bfdef.bmp", "questionable/rgb16faketrns.bmp"},
        {"rgb16-565.bmp", "rgb16-565pal.bmp"},
        {"questionable/rgba32-1.bmp", "questionable/rgba32-2.bmp", "questionable/rgba32abf.bmp",
         "questionable/rgba32h56.bmp"},
    };
    for (const auto& group : groups) {
        Raster first = Load(dir / group[0]);
        // The first file is also loaded again and compared with itself. Only pixels are compared
        // here; hasAlpha is checked separately below for one file with alpha and one without.
        for (const char* other : group) {
            SCOPED_TRACE(other);
            EXPECT_EQ(Load(dir / other).pixels, first.pixels);
        }
    }
    // The reference picture's top-left pixel is pure red; the alpha versions fade it out.
    EXPECT_EQ(Load(dir / "rgb24.bmp").At(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(Load(dir / "questionable/rgba32-1.bmp").hasAlpha);
    EXPECT_FALSE(Load(dir / "rgb32.bmp").hasAlpha);
}

TEST(IconCorpus, MaskAlphaAndPngEntriesOfOnePictureAgree) {
    SKIP_WITHOUT_CORPUS();
    fs::path dir = PicturesDir() / "ico";
    Raster png = Load(dir / "png-32bpp-alpha.ico");
    EXPECT_EQ(Load(dir / "bmp-32bpp-alpha.ico").pixels, png.pixels);
    // An icon's mask has one bit per pixel, either opaque or transparent, so this match can hold
    // only for a picture without partial alpha. The colour under transparent pixels has to agree
    // as well.
    EXPECT_EQ(Load(dir / "bmp-24bpp-mask.ico").pixels, png.pixels);
    EXPECT_TRUE(png.hasAlpha);
}

// The plain library decode of a colour or grey JPEG, to RGB.
Raster ReadJpegPlain(const fs::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the decompressor is created, since creating it
    // can already report errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Reading the header fills in the default output colour space, so the choice of RGB has to
    // come after it and before decompression starts. Grey files are then expanded to three equal
    // bytes per pixel, which the row buffer and the loop expect.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Raster raster{int(info.output_width), int(info.output_height)};
    std::vector<uint8_t> row(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Reading a line advances output_scanline, so the row number is taken before the read.
        int y = int(info.output_scanline);
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < raster.width; ++x)
            raster.At(x, y) = 0xFF000000u | uint32_t(row[size_t(3 * x)]) << 16 |
                              uint32_t(row[size_t(3 * x + 1)]) << 8 | row[size_t(3 * x + 2)];
    }
    // libjpeg accepts this call only after all lines have been read, which the loop above ensures.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return raster;
}

TEST(JpegCorpus, PicturesMatchAPlainLibraryDecode) {
    SKIP_WITHOUT_CORPUS();
    for (const auto& entry : fs::directory_iterator(PicturesDir() / "jpeg")) {
        std::string name = entry.path().filename().string();
        // CMYK files are left out because libjpeg does not convert CMYK to RGB, so the plain
        // decode has no answer for them.
        if (entry.path().extension() != ".jpg" || name.find("cmyk") != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        // The match is exact, with no tolerance, so a different inverse transform or chroma
        // upsampling in the loader would fail here.
        EXPECT_EQ(Load(entry.path()).pixels, ReadJpegPlain(entry.path()).pixels);
    }
}

} // namespace
} // namespace qw
