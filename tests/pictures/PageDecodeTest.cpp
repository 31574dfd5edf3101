// SPDX-License-Identifier: GPL-2.0-or-later
// PNG pages held as coded rows: every row and every part of a row reads back as the flat decode
// of the same file gives it, and the drawing of the two forms is the same to the pixel; the
// coded form stays small for text on black and no larger than flat for noise; pages of any
// height load, hostile ones fail with their message.
#include "DecodeAs.h"
#include "PngFixtures.h"
#include "pictures/PictureLoader.h"
#include "pictures/PngDecoder.h"
#include "support/Files.h"
#include "support/PageCodingHooks.h"
#include "system/Exception.h"
#include "toolkit/Drawing.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace qw {
namespace {

using test::EncodePng;
using test::MakePngSpec;
using test::PngSpec;
using testing::BackgroundHooks;

using Colour = std::function<uint32_t(int, int)>; // 0xAARRGGBB of pixel (x, y)

// An 8-bit RGB (or RGBA) PNG of w x h whose pixels are colour(x, y).
PngSpec TrueColour(int w, int h, const Colour& colour, bool alpha = false) {
    std::vector<uint8_t> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = colour(x, y);
            samples.insert(samples.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            if (alpha)
                samples.push_back(uint8_t(p >> 24));
        }
    return MakePngSpec(w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, samples);
}

// Light blocks of a few dozen shades on black, with gaps and blank lines, some of them one pixel
// wide: what text on black codes to.
uint32_t Text(int x, int y) {
    const int cell = x / 7 + y / 13 * 5;
    const bool ink = cell % 3 != 0 && x % 7 < 5 - cell % 5 % 4 && y % 13 < 9 && y % 40 < 30;
    return ink ? 0xFF000000u | uint32_t(0x40 + cell * 7 % 96) * 0x010101u : 0xFF000000u;
}

uint32_t Noise(int x, int y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return 0xFF000000u | (h ^ h >> 12);
}

// Pairs of equal pixels, hundreds of colours in a strip: neither a palette nor flat pays.
uint32_t ManyColourRuns(int x, int y) {
    return 0xFF000000u | (uint32_t(x / 2) * 0x010203u + uint32_t(y) * 0x030201u);
}

struct FormCase {
    const char* name;
    PngSpec spec;
    Colour colour; // what an 8-bit true-colour fixture holds; empty for the others
};

FormCase TrueColourCase(const char* name, int w, int h, const Colour& colour, bool alpha = false) {
    return {name, TrueColour(w, h, colour, alpha), colour};
}

std::vector<FormCase> FormCases() {
    std::vector<FormCase> cases = {
        TrueColourCase("text on black, three strips", 300, 70, Text),
        TrueColourCase("noise", 64, 40, Noise),
        TrueColourCase("many colours in runs of two", 400, 40, ManyColourRuns),
        TrueColourCase("a strip of each kind in turn", 100, 100,
                       [](int x, int y) {
                           return y < 32 ? Text(x, y) : y < 64 ? ManyColourRuns(x, y) : Noise(x, y);
                       }),
        TrueColourCase("rows repeated, across a strip's edge too", 50, 70,
                       [](int x, int y) { return Text(x, y / 5 * 5 + (y > 33)); }),
        TrueColourCase(
            "straight alpha", 50, 40,
            [](int x, int y) {
                // Rows in pairs, so repeated rows of RGBA are read too.
                return uint32_t((x * 5 + y / 2 * 3) % 256) << 24 | (Text(x, y / 2 * 2) & 0xFFFFFFu);
            },
            true),
        TrueColourCase("narrow", 1, 70, Text),
        // Runs longer than one code, and a literal stretch longer than one code.
        TrueColourCase("wide", 5000, 3,
                       [](int x, int y) { return x > 4000 ? Noise(x, y) : Text(x / 9, y); }),
        {"palette 4-bit with tRNS",
         MakePngSpec(6, 2, 4, PNG_COLOR_TYPE_PALETTE, {0x01, 0x22, 0x10, 0x00, 0x12, 0x21},
                     {9, 8, 7, 1, 2, 3, 4, 5, 6}, {0, 128}),
         {}},
        {"grey 8-bit",
         MakePngSpec(4, 2, 8, PNG_COLOR_TYPE_GRAY, {0, 0, 0, 200, 13, 13, 255, 0}),
         {}},
        {"grey and alpha",
         MakePngSpec(3, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x80, 0, 0, 9, 255}),
         {}},
        {"rgb 16-bit",
         MakePngSpec(2, 1, 16, PNG_COLOR_TYPE_RGB,
                     {0xFF, 0xFF, 0x80, 0x80, 0, 0, 1, 2, 3, 4, 5, 6}),
         {}},
    };
    PngSpec interlaced = TrueColour(9, 11, Noise, true);
    interlaced.interlaced = true;
    cases.push_back({"interlaced", interlaced, Noise});
    return cases;
}

// Draws with the blend the image component would choose, over a patterned screen.
template <typename Draw> Framebuffer Drawn(Draw draw) {
    Framebuffer screen;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            screen.At(x, y) = 0xFF000000u | uint32_t(x * 3 + y * 5) * 0x010101u;
    PaintTarget target{screen, {0, 0, screen.width, screen.height}};
    draw(target);
    return screen;
}

void ExpectReadsAndDrawsAs(const CodedRaster& coded, const Raster& flat) {
    ASSERT_EQ(coded.Width(), flat.width);
    ASSERT_EQ(coded.Height(), flat.height);
    EXPECT_EQ(coded.HasAlpha(), flat.hasAlpha);
    const int w = flat.width;
    // Whole rows, and parts starting and ending inside runs and literals.
    const std::pair<int, int> parts[] = {{0, w}, {1, w - 1}, {w / 3, w / 3}, {w - 1, 1}};
    std::vector<uint32_t> row(size_t(w) + 1);
    for (int y = 0; y < flat.height; ++y)
        for (auto [x, count] : parts) {
            if (count <= 0)
                continue;
            row.assign(row.size(), 0x12345678u);
            coded.ReadRow(y, x, count, row.data());
            ASSERT_TRUE(std::equal(row.begin(), row.begin() + count,
                                   &flat.pixels[size_t(y) * size_t(w) + size_t(x)]))
                << "row " << y << " from " << x << ", " << count << " pixels";
            ASSERT_EQ(row[size_t(count)], 0x12345678u) << "written past the part asked for";
        }

    const BlendMode mode = flat.hasAlpha ? BlendMode::Alpha : BlendMode::Opaque;
    // Cut by the bounds on every side, and stretched to twice its size.
    const Point origin{-3, -5};
    const Rect bounds{0, 0, w - 4, flat.height - 2};
    EXPECT_TRUE(
        Drawn([&](PaintTarget& t) { DrawRaster(t, flat, origin, bounds, mode); }).pixels ==
        Drawn([&](PaintTarget& t) { DrawCodedRaster(t, coded, origin, bounds, mode); }).pixels);
    const Rect dest = Rect::FromSize(10, 20, 2 * w, 2 * flat.height);
    EXPECT_TRUE(Drawn([&](PaintTarget& t) {
                    DrawRasterStretched(t, flat, dest, dest, mode);
                }).pixels == Drawn([&](PaintTarget& t) {
                                 DrawCodedRasterStretched(t, coded, dest, dest, mode);
                             }).pixels);
}

TEST(PageDecode, CodedRowsReadAndDrawAsTheFlatPicture) {
    for (const FormCase& c : FormCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = EncodePng(c.spec);
        const Raster flat = DecodePng(png);
        if (c.colour) {
            for (int y = 0; y < flat.height; ++y)
                for (int x = 0; x < flat.width; ++x)
                    ASSERT_EQ(flat.At(x, y), c.colour(x, y)) << "flat pixel " << x << "," << y;
        }
        // The page's own coding, and the flat pixels held in place as the skin's are.
        const CodedRaster forms[] = {
            DecodePngPage(png),
            CodedRaster::OverPixels(flat.width, flat.height, flat.hasAlpha, flat.pixels.data())};
        for (const CodedRaster& coded : forms) {
            SCOPED_TRACE(&coded == forms ? "decoded as a page" : "over the flat pixels");
            ExpectReadsAndDrawsAs(coded, flat);
        }
    }
}

TEST(PageDecode, TextStaysSmallAndNoiseNoLargerThanFlat) {
    const int w = 681, h = 2000;
    const CodedRaster text = DecodePngPage(EncodePng(TrueColour(w, h, Text)));
    EXPECT_LT(text.StoredBytes(), size_t(w) * size_t(h) * 4 / 8);
    const CodedRaster noise = DecodePngPage(EncodePng(TrueColour(w, 200, Noise)));
    // The flat pixels, each strip's row table, and the last block's unused room.
    EXPECT_LE(noise.StoredBytes(), size_t(w) * 200 * 4 + 200 * 4 + (size_t(1) << 20));
}

TEST(PageDecode, PageOfAnyHeightLoadsAsAPageAndIsRefusedAsAPicture) {
    testing::TempDir dir;
    // Each row holds its own number, so a read from the wrong row shows.
    const int h = 100000;
    const std::string path = dir.Path() + "tall.png";
    const Colour rowNumber = [](int x, int y) {
        return x == 0 ? 0xFF000000u | uint32_t(y) : x < 8 ? 0xFF000000u : 0xFFC0C0C0u;
    };
    testing::WritePngRows(path, 12, h, rowNumber);

    EXPECT_EQ(test::LoadFailure(path), "Picture is too large (12x100000)");
    const LoadedPicture page = LoadPictureFile(path, PictureUse::Page);
    ASSERT_NE(page.page, nullptr);
    EXPECT_TRUE(page.raster.Empty());
    EXPECT_EQ(page.page->Height(), h);
    std::vector<uint32_t> row(12);
    for (int y : {0, 16383, 16384, 50001, h - 1}) {
        page.page->ReadRow(y, 0, 12, row.data());
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(row[size_t(x)], rowNumber(x, y)) << x << "," << y;
    }
}

std::string PageFailure(const std::vector<uint8_t>& png, size_t maxBytes = kMaxPictureBytes) {
    try {
        DecodePngPage(png, maxBytes);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(decoded)";
}

// The IHDR's width and height, its CRC mended.
std::vector<uint8_t> WithSize(const std::vector<uint8_t>& png, uint32_t w, uint32_t h) {
    return test::WithIhdrWord(test::WithIhdrWord(png, 0, w), 4, h);
}

TEST(PageDecode, HostilePagesFailWithTheirMessage) {
    const std::vector<uint8_t> good = EncodePng(TrueColour(681, 40, Text));
    std::vector<uint8_t> crcBroken = good;
    crcBroken[crcBroken.size() - 20] ^= 0x40; // inside the last IDAT or its CRC
    PngSpec interlacedTall = TrueColour(2, 16385, Text);
    interlacedTall.interlaced = true;

    EXPECT_EQ(PageFailure({}), "PNG image is not valid: bad signature");
    EXPECT_EQ(PageFailure(std::vector<uint8_t>(good.begin(), good.begin() + 60)),
              "PNG image is not valid: truncated data");
    // A header claiming a million rows over a few of data: refused at the end of the data.
    EXPECT_EQ(PageFailure(WithSize(good, 681, 1000000)),
              "PNG image is not valid: Not enough image data");
    EXPECT_EQ(PageFailure(WithSize(good, 681, 0x7FFFFFFF)),
              "Picture is too large (681x2147483647)");
    EXPECT_EQ(PageFailure(WithSize(good, 16385, 40)), "Picture is too large (16385x40)");
    EXPECT_EQ(PageFailure(crcBroken).rfind("PNG image is not valid: ", 0), 0u)
        << PageFailure(crcBroken);
    EXPECT_EQ(PageFailure(EncodePng(interlacedTall)), "Picture is too large (2x16385)");
    // Rows that outgrow the limit on what a page may take (here a small one for the test).
    EXPECT_EQ(PageFailure(EncodePng(TrueColour(681, 400, Noise)), size_t(512) << 10),
              "Picture is too large (681x400)");
}

// The page read from the file at `path`, as the loader reads it: its top rows at once, the
// others (of a tall page) in the background.
std::shared_ptr<const CodedRaster> ReadPage(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    try {
        std::shared_ptr<const CodedRaster> page = ReadPngPageTopFirst(fd);
        ::close(fd);
        return page;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

std::string ReadFailure(const std::string& path) {
    try {
        ReadPage(path);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(decoded)";
}

TEST(PageDecode, FileIsReadAsTheRowsNeedIt) {
    testing::TempDir dir;
    const std::vector<uint8_t> png = EncodePng(TrueColour(300, 70, Text));
    const std::string whole = dir.Write("page.png", std::string(png.begin(), png.end()));
    const std::string cut = dir.Write("cut.png", std::string(png.begin(), png.end() - 30));
    const std::string text = dir.Write("text.png", "not a picture");
    const std::string empty = dir.Write("empty.png", "");

    const std::shared_ptr<const CodedRaster> read = ReadPage(whole);
    const CodedRaster& fromFile = *read;
    const CodedRaster fromMemory = DecodePngPage(png);
    std::vector<uint32_t> a(300), b(300);
    for (int y = 0; y < 70; ++y) {
        fromFile.ReadRow(y, 0, 300, a.data());
        fromMemory.ReadRow(y, 0, 300, b.data());
        ASSERT_EQ(a, b) << "row " << y;
    }
    EXPECT_EQ(ReadFailure(cut), "PNG image is not valid: truncated data");
    EXPECT_EQ(ReadFailure(text), "PNG image is not valid: bad signature");
    EXPECT_EQ(ReadFailure(empty), "PNG image is not valid: bad signature");
}

// A tall page is handed out with its top rows and coded further in the background. Read in any
// order, its rows are those of the page decoded whole: also from the bottom up before the
// background got there (a reader codes what it needs itself; a background held back is never
// waited for), when the background ran out of memory (the readers code the rest), and when the
// readers did too (their rows are decoded straight from the image data). Rows filtered by
// libpng's choice give readers rows to start from that need none above them; rows that all need
// the row above make them start from the nearest coded row. One let go while it is being coded
// goes at once. An RGBA page, which a later row could give alpha, is read whole before it is
// handed out.
TEST(PageDecode, TallPagesAreReadTopFirstAndTheirOtherRowsFollow) {
    struct Case {
        const char* name;
        bool alpha;
        int filters;
        BackgroundHooks::Kind background;
    };
    const Case cases[] = {
        {"RGBA", true, 0, BackgroundHooks::Free},
        {"RGB", false, 0, BackgroundHooks::Free},
        {"RGB, background held back", false, 0, BackgroundHooks::HeldBack},
        {"RGB, Paeth rows, background held back", false, PNG_FILTER_PAETH,
         BackgroundHooks::HeldBack},
        {"RGB, Up rows, background out of memory", false, PNG_FILTER_UP,
         BackgroundHooks::OutOfMemory},
        {"RGB, everything out of memory", false, 0, BackgroundHooks::AllOutOfMemory},
        {"RGB, Paeth rows, everything out of memory", false, PNG_FILTER_PAETH,
         BackgroundHooks::AllOutOfMemory},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = 681, h = 3 * kPageRowsAtOnce + 17;
        PngSpec spec = TrueColour(w, h, Text, c.alpha);
        spec.filters = c.filters;
        const std::vector<uint8_t> png = EncodePng(spec);
        const std::string path = dir.Write("page.png", std::string(png.begin(), png.end()));
        const CodedRaster whole = DecodePngPage(png);
        BackgroundHooks hooks(c.background);
        const std::shared_ptr<const CodedRaster> page = ReadPage(path);
        EXPECT_GE(page->RowsReady(), kPageRowsAtOnce);
        std::vector<uint32_t> a(static_cast<size_t>(w)), b(static_cast<size_t>(w));
        std::vector<int> order = {h - 1, h / 2, h / 2 + 40, h - 2};
        // Bottom up, each row from a start of its own (readers that keep nothing would take
        // too long: they read top down, as the screen is drawn).
        if (c.background != BackgroundHooks::AllOutOfMemory)
            for (int y = h - 1; y >= 0; --y)
                order.push_back(y);
        for (int y = 0; y < h; ++y)
            order.push_back(y);
        for (int y : order) {
            page->ReadRow(y, 0, w, a.data());
            whole.ReadRow(y, 0, w, b.data());
            ASSERT_EQ(a, b) << "row " << y;
            // Part of a row, as a panel narrower than the page reads it.
            page->ReadRow(y, 100, 200, a.data());
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + 200, b.begin() + 100)) << "row " << y;
        }
        if (c.background != BackgroundHooks::Free) {
            EXPECT_EQ(page->RowsReady(), kPageRowsAtOnce); // every row read without it
        }
        EXPECT_EQ(page->HasAlpha(), whole.HasAlpha());
        for (int i = 0; i < 5; ++i)
            ReadPage(path).reset();
    }
}

// Every PNG of the public suite, good or broken, read from its file as a page: the same pixels
// as the flat decode, or the same message.
TEST(PageDecode, CorpusFilesReadAsPagesAsTheyDecodeFlat) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QW_CORPUS_DIR) / "pictures" / "png";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "picture corpus not found at " << folder;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string flatFailure;
        Raster flat;
        try {
            flat = DecodePng(bytes);
        } catch (const Exception& e) {
            flatFailure = e.what();
        }
        if (!flatFailure.empty()) {
            EXPECT_EQ(ReadFailure(entry.path().string()), flatFailure);
            continue;
        }
        const std::shared_ptr<const CodedRaster> read = ReadPage(entry.path().string());
        const CodedRaster& page = *read;
        ASSERT_EQ(page.Width(), flat.width);
        ASSERT_EQ(page.Height(), flat.height);
        EXPECT_EQ(page.HasAlpha(), flat.hasAlpha);
        std::vector<uint32_t> row(size_t(flat.width));
        for (int y = 0; y < flat.height; ++y) {
            page.ReadRow(y, 0, flat.width, row.data());
            ASSERT_TRUE(std::equal(row.begin(), row.end(), &flat.At(0, y))) << "row " << y;
        }
    }
    EXPECT_GT(files, 100);
}

} // namespace
} // namespace qw
