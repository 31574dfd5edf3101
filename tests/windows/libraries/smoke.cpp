// SPDX-License-Identifier: GPL-2.0-or-later
// Links every library of the Windows prefix and makes each do one real piece of work, so that a
// missing export, a DLL that does not load or a library built without its working parts shows
// before the program is linked against them. Usage: smoke.exe FONT.ttf; prints one line per
// library and exits 0 when all of them work.
#include <SDL.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <libdeflate.h>
#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <png.h>
#include <uemf.h>
#include <uemf_safe.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// jpeglib.h wants stdio's FILE first.
#include <jpeglib.h>

namespace {

int failures = 0;

void Check(const char* library, const std::function<std::string()>& work) {
    const std::string fault = work();
    std::printf("%-10s %s\n", library, fault.empty() ? "ok" : fault.c_str());
    if (!fault.empty())
        ++failures;
}

std::string Sdl() {
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return SDL_GetError();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    std::string fault;
    if (!surface || SDL_FillRect(surface, nullptr, 0xff336699) != 0 ||
        static_cast<const uint32_t*>(surface->pixels)[5] != 0xff336699)
        fault = "a surface was not filled";
    SDL_FreeSurface(surface);
    SDL_Quit();
    return fault;
}

// A four-channel module of one pattern whose first row plays a note of a short square wave.
std::vector<unsigned char> TinyModule() {
    std::vector<unsigned char> mod(20 + 31 * 30 + 2 + 128 + 4 + 1024 + 32, 0);
    std::memcpy(mod.data(), "smoke", 5);
    unsigned char* sample = mod.data() + 20;
    std::memcpy(sample, "square", 6);
    sample[22] = 0, sample[23] = 16; // 32 bytes
    sample[25] = 64;                 // volume
    sample[28] = 0, sample[29] = 16; // looped whole
    unsigned char* order = mod.data() + 20 + 31 * 30;
    order[0] = 1;   // song length
    order[1] = 127; // restart
    std::memcpy(mod.data() + 1080, "M.K.", 4);
    unsigned char* note = mod.data() + 1084;
    note[0] = 0x01, note[1] = 0xac; // sample 1, period 428 (C-2)
    note[2] = 0x10;
    for (int i = 0; i < 32; ++i)
        mod[1084 + 1024 + i] = i < 16 ? 0x60 : 0xa0;
    return mod;
}

std::string Openmpt() {
    const std::vector<unsigned char> data = TinyModule();
    openmpt_module* module = openmpt_module_create_from_memory2(
        data.data(), data.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module)
        return "the module was not read";
    std::vector<int16_t> frames(2 * 4800);
    const size_t got = openmpt_module_read_interleaved_stereo(module, 48000, 4800, frames.data());
    int peak = 0;
    for (int16_t s : frames)
        peak = std::max(peak, s < 0 ? -int(s) : int(s));
    openmpt_module_destroy(module);
    if (got != 4800 || peak == 0)
        return "rendered " + std::to_string(got) + " frames of peak " + std::to_string(peak);
    return {};
}

std::string Mpg123() {
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return mpg123_plain_strerror(error);
    std::string fault;
    if (mpg123_open_feed(handle) != MPG123_OK)
        fault = mpg123_strerror(handle);
    // One frame header of an MPEG-1 layer III stream at 128 kbit/s, 44.1 kHz.
    std::vector<unsigned char> frame(417, 0);
    frame[0] = 0xff, frame[1] = 0xfb, frame[2] = 0x90, frame[3] = 0x64;
    for (int i = 0; i < 3 && fault.empty(); ++i)
        mpg123_feed(handle, frame.data(), frame.size());
    long rate = 0;
    int channels = 0, encoding = 0;
    unsigned char out[8192];
    size_t done = 0;
    int result = mpg123_read(handle, out, sizeof out, &done);
    if (fault.empty() && result == MPG123_NEW_FORMAT)
        mpg123_getformat(handle, &rate, &channels, &encoding);
    if (fault.empty() && rate != 44100)
        fault = "no 44.1 kHz format from a frame header (" + std::to_string(result) + ")";
    mpg123_delete(handle);
    return fault;
}

std::string Zlib() {
    const char text[] = "zlib zlib zlib zlib zlib zlib zlib zlib";
    unsigned char packed[128], unpacked[128];
    uLongf packedSize = sizeof packed, unpackedSize = sizeof unpacked;
    if (compress(packed, &packedSize, reinterpret_cast<const Bytef*>(text), sizeof text) != Z_OK ||
        uncompress(unpacked, &unpackedSize, packed, packedSize) != Z_OK ||
        unpackedSize != sizeof text || std::memcmp(unpacked, text, sizeof text) != 0)
        return "no round trip";
    return {};
}

std::string Deflate() {
    const char text[] = "libdeflate libdeflate libdeflate libdeflate";
    unsigned char packed[128], unpacked[128];
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    const size_t n = libdeflate_deflate_compress(c, text, sizeof text, packed, sizeof packed);
    libdeflate_free_compressor(c);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t out = 0;
    const auto result =
        libdeflate_deflate_decompress(d, packed, n, unpacked, sizeof unpacked, &out);
    libdeflate_free_decompressor(d);
    if (n == 0 || result != LIBDEFLATE_SUCCESS || out != sizeof text ||
        std::memcmp(unpacked, text, sizeof text) != 0)
        return "no round trip";
    return {};
}

std::string Png() {
    const unsigned char pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr))
        return image.message;
    std::vector<unsigned char> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels, 0, nullptr))
        return image.message;
    png_image back{};
    back.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&back, file.data(), size))
        return back.message;
    back.format = PNG_FORMAT_RGB;
    unsigned char read[sizeof pixels];
    if (!png_image_finish_read(&back, nullptr, read, 0, nullptr))
        return back.message;
    return std::memcmp(read, pixels, sizeof pixels) == 0 ? "" : "pixels changed";
}

std::string Jpeg() {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* file = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &file, &size);
    c.image_width = 16, c.image_height = 16, c.input_components = 3, c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[16 * 3];
    for (int x = 0; x < 16; ++x)
        row[3 * x] = 200, row[3 * x + 1] = 100, row[3 * x + 2] = 50;
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);

    jpeg_decompress_struct d{};
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file, size);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    unsigned char back[16 * 3];
    JSAMPROW rows[1] = {back};
    jpeg_read_scanlines(&d, rows, 1);
    const bool sized = d.output_width == 16 && d.output_height == 16;
    jpeg_abort_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::free(file);
    if (!sized || std::abs(back[0] - 200) > 4 || std::abs(back[1] - 100) > 4)
        return "the picture did not come back";
    return {};
}

std::string Freetype(const char* fontPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "no library";
    FT_Face face = nullptr;
    std::string fault;
    if (FT_New_Face(library, fontPath, 0, &face) != 0)
        fault = std::string("cannot open ") + fontPath;
    else if (FT_Set_Pixel_Sizes(face, 0, 16) != 0 || FT_Load_Char(face, 'A', FT_LOAD_RENDER) != 0 ||
             face->glyph->bitmap.rows == 0)
        fault = "no glyph drawn";
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return fault;
}

std::string Harfbuzz(const char* fontPath) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(fontPath);
    if (!blob)
        return std::string("cannot read ") + fontPath;
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, "Tahoma", -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    std::string fault;
    if (count != 6)
        fault = std::to_string(count) + " glyphs for 6 letters";
    for (unsigned i = 0; i < count && fault.empty(); ++i)
        if (glyphs[i].codepoint == 0)
            fault = "a letter without a glyph";
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return fault;
}

std::string Cairo() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_select_font_face(cr, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 20);
    cairo_move_to(cr, 2, 24);
    cairo_show_text(cr, "Hi");
    cairo_rectangle(cr, 50, 4, 10, 10);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    std::string fault;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        fault = cairo_status_to_string(cairo_status(cr));
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int inked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            inked += reinterpret_cast<const uint32_t*>(data + y * stride)[x] != 0xffffffff;
    const uint32_t square = reinterpret_cast<const uint32_t*>(data + 8 * stride)[55];
    if (fault.empty() && square != 0xff000000)
        fault = "the square is not black";
    if (fault.empty() && inked < 20)
        fault = "the text drew " + std::to_string(inked) + " pixels";
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return fault;
}

std::string Uemf() {
    // An end-of-file record: type, size, no palette, the size again at its end.
    const uint32_t eof[5] = {U_EMR_EOF, 20, 0, 16, 20};
    if (!U_emf_record_safe(reinterpret_cast<const char*>(eof)))
        return "a sound record refused";
    const uint32_t cut[5] = {U_EMR_EOF, 20, 4, 16, 20}; // a palette past the record's end
    if (U_emf_record_safe(reinterpret_cast<const char*>(cut)))
        return "a broken record accepted";
    return {};
}

std::string Icu() {
    UErrorCode error = U_ZERO_ERROR;
    if (uscript_getScript(0x05d0, &error) != USCRIPT_HEBREW)
        return "alef is not Hebrew";
    if (u_charType(0x0301) != U_NON_SPACING_MARK ||
        u_charDirection(0x0627) != U_RIGHT_TO_LEFT_ARABIC ||
        !u_hasBinaryProperty(0x200b, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
        u_foldCase(0x00c4, U_FOLD_CASE_DEFAULT) != 0x00e4)
        return "wrong character properties";
    // "ab" then Hebrew alef bet: two runs, the second right to left.
    const UChar text[] = {'a', 'b', ' ', 0x05d0, 0x05d1};
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, text, 5, UBIDI_DEFAULT_LTR, nullptr, &error);
    const int32_t runs = ubidi_countRuns(bidi, &error);
    int32_t start = 0, length = 0;
    const UBiDiDirection last =
        runs == 2 ? ubidi_getVisualRun(bidi, 1, &start, &length) : UBIDI_LTR;
    ubidi_close(bidi);
    if (U_FAILURE(error) || runs != 2 || last != UBIDI_RTL || start != 3)
        return std::string("bidi: ") + u_errorName(error) + ", " + std::to_string(runs) + " runs";
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: smoke FONT.ttf\n");
        return 2;
    }
    const char* font = argv[1];
    Check("SDL2", Sdl);
    Check("libopenmpt", Openmpt);
    Check("mpg123", Mpg123);
    Check("zlib", Zlib);
    Check("libdeflate", Deflate);
    Check("libpng", Png);
    Check("jpeg", Jpeg);
    Check("FreeType", [font] { return Freetype(font); });
    Check("HarfBuzz", [font] { return Harfbuzz(font); });
    Check("cairo", Cairo);
    Check("libUEMF", Uemf);
    Check("ICU", Icu);
    return failures == 0 ? 0 : 1;
}
