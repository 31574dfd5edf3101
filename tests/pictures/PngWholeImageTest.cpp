// SPDX-License-Identifier: GPL-2.0-or-later
// PNG image data inflated whole with libdeflate against the same files read row by row
// through libpng: the same pixels, or the same failure, whatever the data holds.
#include "pictures/PngWholeImage.h"
#include "pictures/PngDecoder.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace qw {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    PutWord(png, uint32_t(data.size()));
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutWord(png, uint32_t(crc32(0, png.data() + typeAt, uInt(4 + data.size()))));
}

// An 8-bit RGB (3 channels) or RGBA (4) image written by hand, so that each row's filter, the
// zlib window and the split into IDAT chunks are the test's to choose.
struct HandPng {
    uint32_t width = 5, height = 6;
    int channels = 3;
    std::vector<int> filters = {0, 1, 2, 3, 4, 4}; // one a row; rows take them in turn
    int windowBits = 15;
    size_t idatSize = 0; // bytes an IDAT chunk; 0: one chunk
    bool emptyIdatFirst = false;
    uint32_t seed = 7;

    // The rows as stored: each row's filter byte, then its bytes (any bytes are valid).
    Bytes Rows() const {
        std::mt19937 random(seed);
        Bytes rows;
        for (uint32_t y = 0; y < height; ++y) {
            rows.push_back(uint8_t(filters[y % filters.size()]));
            for (uint32_t i = 0; i < width * uint32_t(channels); ++i)
                rows.push_back(uint8_t(random() % 7 == 0 ? random() : random() % 4));
        }
        return rows;
    }
    Bytes Compressed(const Bytes& rows) const {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
        Bytes out(deflateBound(&z, uLong(rows.size())));
        z.next_in = const_cast<Bytes::value_type*>(rows.data());
        z.avail_in = uInt(rows.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }
    Bytes File(const Bytes& compressed) const {
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes ihdr;
        PutWord(ihdr, width);
        PutWord(ihdr, height);
        ihdr.insert(ihdr.end(), {8, uint8_t(channels == 3 ? 2 : 6), 0, 0, 0});
        PutChunk(png, "IHDR", ihdr);
        if (emptyIdatFirst)
            PutChunk(png, "IDAT", {});
        const size_t step = idatSize ? idatSize : std::max<size_t>(compressed.size(), 1);
        for (size_t at = 0; at < compressed.size(); at += step)
            PutChunk(png, "IDAT",
                     Bytes(compressed.begin() + long(at),
                           compressed.begin() + long(std::min(compressed.size(), at + step))));
        PutChunk(png, "IEND", {});
        return png;
    }
    Bytes File() const { return File(Compressed(Rows())); }
};

// What a decode gives: the pixels, or the failure's message.
struct Outcome {
    std::vector<uint32_t> pixels;
    std::string failure;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << (o.failure.empty() ? std::to_string(o.pixels.size()) + " pixels" : o.failure);
}

Outcome Flat(const Bytes& png, PngInflate inflate) {
    try {
        return {DecodePng(png, inflate).pixels, {}};
    } catch (const Exception& e) {
        return {{}, e.what()};
    }
}

Outcome Page(const Bytes& png, PngInflate inflate) {
    try {
        const CodedRaster page = DecodePngPage(png, kMaxPictureBytes, inflate);
        std::vector<uint32_t> pixels(size_t(page.Width()) * size_t(page.Height()));
        for (int y = 0; y < page.Height(); ++y)
            page.ReadRow(y, 0, page.Width(), &pixels[size_t(y) * size_t(page.Width())]);
        return {pixels, {}};
    } catch (const Exception& e) {
        return {{}, e.what()};
    }
}

// Read from a file, as the program reads pages and pictures, both ways a file is decoded.
Outcome FromFile(const Bytes& png, bool page) {
    const fs::path path = fs::temp_directory_path() / ("qw-png-whole-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const int fd = ::open(path.c_str(), O_RDONLY);
    Outcome outcome;
    try {
        if (page) {
            const CodedRaster coded = ReadPngPage(fd);
            outcome.pixels.resize(size_t(coded.Width()) * size_t(coded.Height()));
            for (int y = 0; y < coded.Height(); ++y)
                coded.ReadRow(y, 0, coded.Width(), &outcome.pixels[size_t(y) * coded.Width()]);
        } else {
            outcome.pixels = ReadPng(fd).pixels;
        }
    } catch (const Exception& e) {
        outcome.failure = e.what();
    }
    ::close(fd);
    fs::remove(path);
    return outcome;
}

// Every way of decoding gives what libpng gives row by row.
void ExpectAllAgree(const Bytes& png) {
    const Outcome reference = Flat(png, PngInflate::RowByRow);
    EXPECT_EQ(Flat(png, PngInflate::WholeWhereSound), reference);
    EXPECT_EQ(Page(png, PngInflate::WholeWhereSound), Page(png, PngInflate::RowByRow));
    EXPECT_EQ(Page(png, PngInflate::WholeWhereSound), reference);
    EXPECT_EQ(FromFile(png, false), reference);
    EXPECT_EQ(FromFile(png, true), reference);
}

// The image data as PngWholeImage::Read is given it: the first IDAT header, then the rest.
std::optional<PngWholeImage> ReadWhole(const Bytes& png, const HandPng& spec) {
    size_t at = 8 + 8 + 13 + 4; // signature, IHDR
    const Bytes header(png.begin() + long(at), png.begin() + long(at + 8));
    at += 8;
    PngWholeImage::ReadFn read = [&](uint8_t* out, size_t count) {
        const size_t take = std::min(count, png.size() - at);
        if (take > 0) // an empty chunk's `out` is null
            std::memcpy(out, png.data() + at, take);
        at += take;
        return take;
    };
    return PngWholeImage::Read(std::span<const uint8_t, 8>(header.data(), 8), read,
                               spec.width * uint32_t(spec.channels), spec.height,
                               size_t(spec.channels));
}

TEST(PngWholeImage, EveryFilterAndSplitGivesLibpngsPixels) {
    for (int channels : {3, 4}) {
        for (size_t idatSize : {size_t(0), size_t(1), size_t(7), size_t(64)}) {
            HandPng spec;
            spec.channels = channels;
            spec.idatSize = idatSize;
            spec.emptyIdatFirst = idatSize == 7; // a chunk of no bytes is a chunk all the same
            spec.height = 11;                    // every filter after every other
            spec.filters = {2, 4, 1, 0, 3, 3, 4, 2, 1, 4, 0};
            SCOPED_TRACE(testing::Message() << channels << " channels, IDAT " << idatSize);
            const Bytes png = spec.File();
            ASSERT_TRUE(ReadWhole(png, spec).has_value()) << "sound data was not taken whole";
            const Outcome outcome = Flat(png, PngInflate::RowByRow);
            ASSERT_TRUE(outcome.failure.empty()) << outcome.failure;
            ExpectAllAgree(png);
        }
    }
}

TEST(PngWholeImage, AnythingUnsoundIsLeftToLibpng) {
    struct Case {
        const char* what;
        std::function<Bytes(const HandPng&)> make;
        const char* failure; // libpng's, or nothing where libpng reads the picture
    };
    const HandPng base;
    const Bytes rows = base.Rows();
    const Bytes good = base.Compressed(rows);
    auto withData = [](const HandPng& spec, Bytes data) { return spec.File(data); };
    const std::vector<Case> cases = {
        {"an IDAT chunk's CRC is wrong",
         [&](const HandPng& s) {
             Bytes png = s.File();
             png[png.size() - 12 - 1] ^= 1; // the last IDAT's CRC, before IEND
             return png;
         },
         "PNG image is not valid: CRC error in chunk IDAT"},
        {"the checksum of the rows is wrong",
         [&](const HandPng& s) {
             Bytes data = good;
             data.back() ^= 1;
             return withData(s, data);
         },
         "PNG image is not valid: incorrect data check in chunk IDAT"},
        {"data follows the stream's end",
         [&](const HandPng& s) {
             Bytes data = good;
             data.insert(data.end(), {1, 2, 3});
             return withData(s, data);
         },
         nullptr},
        {"the stream ends before the last row",
         [&](const HandPng& s) {
             HandPng shorter = s;
             shorter.height = s.height - 1;
             return withData(s, shorter.Compressed(shorter.Rows()));
         },
         "PNG image is not valid: Not enough image data"},
        {"the stream holds a row too many",
         [&](const HandPng& s) {
             HandPng taller = s;
             taller.height = s.height + 1;
             return withData(s, taller.Compressed(taller.Rows()));
         },
         nullptr},
        {"a row's filter is not one of the five",
         [&](const HandPng& s) {
             Bytes bad = rows;
             bad[(s.width * 3 + 1) * 2] = 5;
             return withData(s, s.Compressed(bad));
         },
         "PNG image is not valid: bad adaptive filter value"},
        {"the stream is cut short",
         [&](const HandPng& s) {
             return withData(s, Bytes(good.begin(), good.begin() + long(good.size() / 2)));
         },
         "PNG image is not valid: Not enough image data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes png = c.make(base);
        EXPECT_FALSE(ReadWhole(png, base).has_value()) << "unsound data was taken whole";
        const Outcome reference = Flat(png, PngInflate::RowByRow);
        if (c.failure)
            EXPECT_EQ(reference.failure, c.failure);
        else
            EXPECT_EQ(reference.failure, "");
        ExpectAllAgree(png);
    }
}

TEST(PngWholeImage, ASmallDeclaredWindowIsTakenOnlyWhereTheImageFitsIt) {
    HandPng fits;
    fits.windowBits = 9; // 512 bytes: the 5x6 image's 96 bytes fit
    const Bytes small = fits.File();
    EXPECT_TRUE(ReadWhole(small, fits).has_value());
    ExpectAllAgree(small);

    // A 600-byte image under a 512-byte window: zlib keeps no more than the window, and whether
    // it can still reach far enough back depends on how the reader splits its calls.
    HandPng larger;
    larger.windowBits = 9;
    larger.width = 40;
    larger.height = 5;
    const Bytes big = larger.File();
    EXPECT_FALSE(ReadWhole(big, larger).has_value());
    ExpectAllAgree(big);
}

TEST(PngWholeImage, CorpusFilesDecodeAlikeBothWays) {
    const fs::path dir = fs::path(QW_CORPUS_DIR) / "pictures" / "png";
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "picture corpus not found at " << dir;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes png((std::istreambuf_iterator<char>(in)), {});
        ExpectAllAgree(png);
        ++files;
    }
    EXPECT_GT(files, 100);
}

} // namespace
} // namespace qw
