// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/NewMagazine.h"

#include "pictures/Raster.h"
#include "skin/SkinPictures.h"
#include "system/Exception.h"
#include "system/FileTree.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qw::checker {

namespace {

// Builds a starter magazine in a new or empty folder: the section folders with one example file
// each, an INFO page, a README and copies of the program's files. MakeNewMagazine runs the steps,
// making each folder before the files that go into it. The pictures are composed in memory from
// the skin's own pictures by Paste and Letters and saved by WritePng, while the tune is put
// together byte by byte in StarterModule. The first step that fails throws, and what was written
// until then stays in the folder.
constexpr int kPageWidth = 640; // narrower than the viewing area, so a page shows whole
constexpr int kCell = 16;       // the skin's glyph strip: A to Z in 16x16 cells

// Takes the reason from errno, so it has to be called before anything else can change that value.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw Exception("Cannot " + what + " " + path + ": " + std::strerror(errno));
}

// CopyProgramFile asks for the same folder again for every file inside it, so this relies on
// files::MakeFolder succeeding for a folder that is already there.
void MakeFolder(const std::string& path) {
    if (!files::MakeFolder(path))
        Fail("make the folder", path);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* f = files::OpenStdio(path, "wb");
    if (f == nullptr)
        Fail("write", path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail to reach the disk only at this point.
    if (std::fclose(f) != 0 || !written)
        Fail("write", path);
}

void WritePng(const std::string& path, const Raster& raster) {
    std::FILE* f = files::OpenStdio(path, "wb");
    if (f == nullptr)
        Fail("write", path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, so a jump back from a libpng error does not skip its construction or its
    // destruction.
    std::vector<png_byte> row(size_t(raster.width) * 3);
    // Reached in two ways: when a libpng structure could not be made, and when a later png_ call
    // fails and jumps back here. Either way the structures and the file are released before the
    // exception.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        // libpng does not report through errno, so a general input/output error is set for Fail to
        // print, after the clean-up calls that might change it.
        errno = EIO;
        Fail("write", path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(raster.width), png_uint_32(raster.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            // A pixel is 0xRRGGBB and the casts keep the low eight bits: 0x336699 gives the bytes
            // 0x33, 0x66 and 0x99. The top byte is not written.
            const uint32_t p = raster.pixels[size_t(y) * size_t(raster.width) + size_t(x)];
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0)
        Fail("write", path);
}

// Copies `from` into `to` with its top-left corner at x, y; what falls outside is left out.
void Paste(Raster& to, const Raster& from, int x, int y, int fromX = 0, int fromY = 0,
           int width = -1, int height = -1) {
    // A negative size means up to the right or bottom edge of `from`. Only the target side is
    // clipped below, so a rectangle given by the caller must lie inside `from`.
    if (width < 0)
        width = from.width - fromX;
    if (height < 0)
        height = from.height - fromY;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const int tx = x + c, ty = y + r;
            if (tx < 0 || ty < 0 || tx >= to.width || ty >= to.height)
                continue;
            to.pixels[size_t(ty) * size_t(to.width) + size_t(tx)] =
                from.pixels[size_t(fromY + r) * size_t(from.width) + size_t(fromX + c)];
        }
}

// Writes `text` (letters A to Z; anything else leaves a gap) in the skin's gothic glyph strip,
// centred on the page at row y.
void Letters(Raster& page, const Raster& glyphs, std::string_view text, int y) {
    // Every character takes a 16-pixel cell: "WELCOME TO" has 10, so it starts at (640 - 160) / 2
    // = 240.
    int x = (page.width - int(text.size()) * kCell) / 2;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') {
            // "Z" starts at 25 * 16 = 400. The width is limited to what is left of the strip, so a
            // strip ending before 416 is not read past its edge.
            const int left = (c - 'A') * kCell;
            Paste(page, glyphs, x, y, left, 0, std::min(kCell, glyphs.width - left), kCell);
        }
        // Moves on for a character that is not drawn as well, which is what makes the gap.
        x += kCell;
    }
}

// The starter INFO page: the skin's title scene, the about box's picture and a few words in
// the menu's own letters.
Raster StarterInfoPage() {
    const Raster background = SkinRaster("background.png");
    const Raster about = SkinRaster("about.png");
    const Raster glyphs = SkinRaster("glyphs.png");
    Raster page(kPageWidth, 760);
    // The moonlit sky and title above the viewing area.
    Paste(page, background, 0, 0, (background.width - kPageWidth) / 2, 0, kPageWidth, 150);
    Letters(page, glyphs, "WELCOME TO", 200);
    Letters(page, glyphs, "YOUR MAGAZINE", 232);
    Paste(page, about, (kPageWidth - about.width) / 2, 300);
    Letters(page, glyphs, "REPLACE THIS PAGE", 600);
    Letters(page, glyphs, "WITH YOUR OWN", 632);
    return page;
}

Raster StarterAsciiPage() {
    const Raster glyphs = SkinRaster("glyphs.png");
    Raster page(kPageWidth, 200);
    Letters(page, glyphs, "ASCII PAGES", 60);
    Letters(page, glyphs, "GO HERE", 110);
    return page;
}

// Reads the whole file into memory, makes the folders in its name one level at a time, then writes
// it below `base`, which must end in "/". For "lib/a/b.so" it makes "lib" and then "lib/a".
// Permissions come last, as they need the file to exist.
void CopyProgramFile(const ProgramFile& file, const std::string& base) {
    std::FILE* in = files::OpenStdio(file.source, "rb");
    if (in == nullptr)
        Fail("read the program", file.source);
    std::string bytes;
    char buffer[1 << 16];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, in))
        bytes.append(buffer, got);
    // fread returns 0 both at the end and on an error, so ferror tells them apart; it must be
    // asked before the stream is closed.
    const bool read = std::ferror(in) == 0;
    std::fclose(in);
    if (!read)
        Fail("read the program", file.source);
    // The folders on its way (lib/ and those inside it).
    for (size_t slash = file.name.find('/'); slash != std::string::npos;
         slash = file.name.find('/', slash + 1))
        MakeFolder(base + file.name.substr(0, slash));
    const std::string to = base + file.name;
    WriteBytes(to, bytes);
    if (!files::SetExecutable(to, file.executable))
        Fail("set the permissions of", to);
}

// The README.txt of a new magazine; `windows` when the Windows edition lies beside the
// program.
std::string Readme(bool windows) {
    // The pieces join in mid-sentence, so this one ends without a full stop and either
    // continuation supplies its own punctuation. A closing parenthesis followed directly by a
    // double quote would end a raw string early.
    std::string text = R"(Your magazine
=============

This folder is a magazine. Start it with ./quartzwell (the copy of the program beside this
file))";
    text += windows ? R"(, or on Windows with quartzwell.exe beside it: it reads everything from the
folder it lies in, and needs nothing else.

    quartzwell                     the program
    quartzwell.exe, *.dll          the program for Windows, with the libraries it needs
)"
                    : R"(: it reads everything from the folder it lies in, and needs nothing else.

    quartzwell                     the program
)";
    text +=
        R"(    lib/                           what the portable program carries: libraries, faces, licences
    quartzwell.png                 the INFO page, shown at start and by the INFO word
    MAG/MUSIC/<category>/<file>    tracker modules (MOD, S3M, XM, IT, ...) and MP3 files
    MAG/ASCII/<category>/<file>    pages: PNG pictures, at most 672 pixels wide, any height
    MAG/HIRES/<category>/<file>    pictures: PNG, JPEG, BMP, ICO, WMF, EMF

Each section starts with one category, "Example", holding one file: replace them with yours.
Categories are the folders directly inside MAG/MUSIC, MAG/ASCII and MAG/HIRES; the menu draws
their names in gothic capitals and shows only the letters A to Z, so name them with letters
only and keep them short. About sixteen categories fit a menu. The file list shows about 115
pixels of each file name (some 20 letters). A music file whose name ends in mp3 plays as an MP3,
every other one as a module. Pictures show in a 640x473 box, and whole in the full-screen view
up to 1024x768.

Before you give the magazine to readers, check it:

    quartzwell-check .

lists every file with what a reader will meet, and marks with "problem" what needs mending.
Then pack it for them in one archive, the magazine with the program beside it:

    quartzwell-check --pack . ../mymagazine.tar.gz

A reader unpacks it (tar xzf mymagazine.tar.gz) and starts ./quartzwell in the folder it
makes; nothing needs installing (this takes the portable program, the one with lib/).
)";
    if (windows)
        text += R"(
For readers on Windows and Linux alike, pack it as a zip instead:

    quartzwell-check --pack . ../mymagazine.zip

which holds both programs: Windows readers extract it and start quartzwell.exe in the folder
it makes, Linux readers unzip it and start ./quartzwell.
)";
    return text;
}

} // namespace

// Returns a complete module of 1084 header bytes, one pattern of 1024 and a sample of 32, 2140 in
// all. The header is 20 for the title, 31 * 30 for the samples, 2 for length and restart, 128 for
// the order list and 4 for the tag.
std::vector<uint8_t> StarterModule() {
    // Protracker layout: title, 31 sample headers, the order list, "M.K.", patterns, samples.
    std::vector<uint8_t> mod(1084, 0);
    const char title[] = "Starter tune";
    std::memcpy(mod.data(), title, sizeof title - 1);
    const int sampleWords = 16; // one 32-byte period of a square wave, looped
    uint8_t* sample = mod.data() + 20;
    const char name[] = "square";
    std::memcpy(sample, name, sizeof name - 1);
    // Lengths are two-byte words, high byte first, so 16 words are stored as 0 and 16 and stand
    // for 32 bytes.
    sample[22] = 0;
    sample[23] = uint8_t(sampleWords);
    sample[25] = 40; // volume
    sample[26] = 0;  // loop start (words)
    sample[28] = 0;  // loop length (words), low byte below
    sample[29] = uint8_t(sampleWords);
    mod[950] = 2; // song length: pattern 0 twice
    mod[951] = 127;
    mod[952] = 0;
    mod[953] = 0;
    std::memcpy(mod.data() + 1080, "M.K.", 4);

    // Periods of C, E, G, A, G, E, D, C (octave 2), one note every fourth row.
    const int periods[] = {428, 339, 285, 254, 285, 339, 381, 428};
    // 64 rows of 4 channels with 4 bytes a cell, so a row is 16 bytes. Only the first channel gets
    // notes, and the eight-note tune runs twice in the pattern.
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    for (int row = 0; row < 64; row += 4) {
        const int period = periods[(row / 4) % 8];
        uint8_t* cell = pattern.data() + size_t(row) * 16;
        // The period is split over two bytes: 428 is 0x1AC, giving 0x01 here and 0xAC next.
        cell[0] = uint8_t(period >> 8); // sample 1: its high nibble is 0
        cell[1] = uint8_t(period & 0xFF);
        cell[2] = 0x10; // sample 1, no effect
    }
    mod.insert(mod.end(), pattern.begin(), pattern.end());
    // Samples are signed bytes, so 0x40 is +64 and 0xC0 is -64: sixteen of each make one square
    // wave.
    for (int i = 0; i < sampleWords * 2; ++i)
        mod.push_back(i < sampleWords ? 0x40 : 0xC0);
    return mod;
}

void MakeNewMagazine(const std::string& folder, const std::vector<ProgramFile>& program) {
    // A folder that does not exist gives no entries and is accepted, as is an empty one. A run
    // that failed halfway leaves files behind, so trying again with the same folder is refused
    // here.
    if (const auto entries = files::ReadEveryEntry(folder); entries && !entries->empty())
        throw Exception(folder + " is not empty; give a new folder");
    MakeFolder(folder);
    // `base` ends in "/" so that names can be appended directly; `folder` must hold at least one
    // character for back().
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    MakeFolder(base + "MAG");
    for (const char* section : {"MAG/MUSIC", "MAG/ASCII", "MAG/HIRES"}) {
        MakeFolder(base + section);
        MakeFolder(base + section + "/Example");
    }
    const std::vector<uint8_t> module = StarterModule();
    WriteBytes(base + "MAG/MUSIC/Example/starter.mod",
               std::string_view(reinterpret_cast<const char*>(module.data()), module.size()));
    WritePng(base + "MAG/ASCII/Example/welcome.png", StarterAsciiPage());
    WritePng(base + "MAG/HIRES/Example/about.png", SkinRaster("about.png"));
    WritePng(base + "quartzwell.png", StarterInfoPage());
    // One file of the Windows edition is enough for the README to describe both programs.
    const bool windows = std::any_of(program.begin(), program.end(), [](const ProgramFile& f) {
        return f.edition == Edition::Windows;
    });
    WriteBytes(base + "README.txt", Readme(windows));
    for (const ProgramFile& file : program)
        CopyProgramFile(file, base);
}

} // namespace qw::checker
