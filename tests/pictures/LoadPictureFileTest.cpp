// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing the decoder by file name, the messages of a failed load, and TPicture keeping its
// picture when a load fails.
#include "DecodeAs.h"
#include "JpegFixtures.h"
#include "PngFixtures.h"
#include "TempFolder.h"
#include "WindowsFixtures.h"
#include "pictures/PictureLoader.h"
#include "pictures/TPicture.h"
#include "system/Exception.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {
namespace {

using namespace test;

// Writes tiny valid or damaged pictures into a temporary folder and loads them by path, checking
// either the resulting format or the exact error text. The builders at the top supply one small
// valid file per kind, so a refused load can be traced to the one thing a case changes: the name,
// the file's presence, its permissions or its bytes. The last test goes through TPicture instead
// and checks that its pixels, format and change count survive each failed load.
std::vector<uint8_t> TinyPng() {
    return EncodePng(MakePngSpec(2, 1, 8, PNG_COLOR_TYPE_RGB, {255, 0, 0, 0, 0, 255}));
}

// The spec keeps its default 8x8 RGB size, so 8 * 8 * 3 = 192 samples are needed; the encoder
// indexes them without a length check.
std::vector<uint8_t> TinyJpeg() {
    JpegSpec spec;
    spec.samples.assign(8 * 8 * 3, 128);
    return EncodeJpeg(spec);
}

std::vector<uint8_t> TinyBmp() {
    DibSpec spec;
    spec.rows = {{0, 0, 255}};
    return BuildBmp(spec);
}

// A 1x1 icon. The stored height of 2 counts one colour row and one mask row, but dib.rows holds
// only the colour row. The mask row is appended by hand: its single bit is padded to 4 bytes, and
// 0 means the pixel is drawn.
std::vector<uint8_t> TinyIco() {
    DibSpec dib;
    dib.height = 2; // colour rows and mask rows
    dib.rows = {{0, 0, 255}};
    std::vector<uint8_t> data = BuildDib(dib);
    data.insert(data.end(), {0, 0, 0, 0}); // the AND mask row: opaque
    return BuildIco({{1, 1, 24, data}});
}

std::vector<uint8_t> TinyWmf() {
    return WmfWriter(0, 0, 96, 96, 96).Record(0x041B, {10, 10, 0, 0}).Finish();
}

std::vector<uint8_t> TinyEmf() {
    return EmfWriter(254, 254).Finish();
}

std::string FailureOf(const std::string& path) {
    return test::LoadFailure(path);
}

TEST(LoadPictureFile, ExtensionOfTheFileNameChoosesTheDecoder) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        PictureFormat format; // None: the load must fail with `message`
        const char* message;
    };
    // The rows that must be refused still hold a valid PNG, so only the name can cause the
    // failure. Case is ignored when matching, and only the last dot counts: j.tar.png loads as PNG
    // while n.png.txt is refused as .txt.
    const Case cases[] = {
        {"a.png", TinyPng(), PictureFormat::Png, ""},
        {"b.PNG", TinyPng(), PictureFormat::Png, ""},
        {"c.jpeg", TinyJpeg(), PictureFormat::Jpeg, ""},
        {"d.JPG", TinyJpeg(), PictureFormat::Jpeg, ""},
        {"e.jpg", TinyJpeg(), PictureFormat::Jpeg, ""},
        {"f.Bmp", TinyBmp(), PictureFormat::Bitmap, ""},
        {"g.ico", TinyIco(), PictureFormat::Icon, ""},
        {"h.wmf", TinyWmf(), PictureFormat::Metafile, ""},
        {"i.EMF", TinyEmf(), PictureFormat::Metafile, ""},
        {"j.tar.png", TinyPng(), PictureFormat::Png, ""},
        // The letters without a dot are no extension at all.
        {"kpng", TinyPng(), PictureFormat::None, "Unknown picture file extension (.)"},
        {"l.", TinyPng(), PictureFormat::None, "Unknown picture file extension (.)"},
        // A dot in a folder's name does not count.
        {"folder.png/picture", TinyPng(), PictureFormat::None,
         "Unknown picture file extension (.)"},
        // The extension is shown as written.
        {"m.GiF", TinyPng(), PictureFormat::None, "Unknown picture file extension (.GiF)"},
        {"n.png.txt", TinyPng(), PictureFormat::None, "Unknown picture file extension (.txt)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.Write(c.name, c.bytes);
        // A refused row leaves no picture to inspect, so it ends here. In the other rows an
        // exception is not caught, which fails the test and skips the remaining rows.
        if (c.format == PictureFormat::None) {
            EXPECT_EQ(FailureOf(path), c.message);
            continue;
        }
        LoadedPicture picture = LoadPictureFile(path);
        EXPECT_EQ(picture.format, c.format);
        EXPECT_FALSE(picture.raster.Empty());
    }
}

TEST(LoadPictureFile, FileThatCannotBeReadIsNamedInTheMessage) {
    TempFolder folder;
    // A folder with an accepted extension gets past the check of the name, so the failure has to
    // come from reading it.
    std::filesystem::create_directories(folder.Path("folder.png"));
    for (const std::string& path : {folder.Path("missing.png"), folder.Path("folder.png")})
        EXPECT_EQ(FailureOf(path), "Cannot open file " + path);
    // The extension is judged before the file is looked for.
    EXPECT_EQ(FailureOf(folder.Path("missing.gif")), "Unknown picture file extension (.gif)");
}

TEST(LoadPictureFile, UnreadableFileCannotBeOpened) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop reading";
    TempFolder folder;
    std::string path = folder.Write("locked.png", TinyPng());
    // Mode 0 removes the owner's read permission as well: the file exists, but opening it fails
    // with the same message as a missing one.
    chmod(path.c_str(), 0);
    EXPECT_EQ(FailureOf(path), "Cannot open file " + path);
}

TEST(LoadPictureFile, DataTheDecoderRejectsGivesTheDecodersMessage) {
    TempFolder folder;
    // The same 13 bytes go to each decoder but the last, so the extension alone decides whose
    // message appears; x.emf covers empty input instead.
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    EXPECT_EQ(FailureOf(folder.Write("x.png", text)), "PNG image is not valid: bad signature");
    EXPECT_EQ(FailureOf(folder.Write("x.jpg", text)), "JPEG error #" + std::to_string(JERR_NO_SOI));
    EXPECT_EQ(FailureOf(folder.Write("x.bmp", text)), "Bitmap image is not valid");
    EXPECT_EQ(FailureOf(folder.Write("x.ico", text)), "Icon image is not valid");
    EXPECT_EQ(FailureOf(folder.Write("x.wmf", text)), "Metafile is not valid");
    EXPECT_EQ(FailureOf(folder.Write("x.emf", {})), "Metafile is not valid");
    // Content decides between the two metafile kinds, whatever the extension says.
    EXPECT_EQ(LoadPictureFile(folder.Write("emf.wmf", TinyEmf())).format, PictureFormat::Metafile);
}

TEST(TPicture, FailedLoadKeepsThePreviousPicture) {
    TempFolder folder;
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    picture.LoadFromFile(folder.Write("first.png", TinyPng()));
    ASSERT_EQ(changes, 1);
    const Raster* before = picture.Pixels();
    // A copy, because comparing through the kept pointer alone would not notice pixels overwritten
    // in place.
    std::vector<uint32_t> pixels = before->pixels;

    // The three loads fail at different stages: in the decoder, on opening the file, and on the
    // extension, where the bytes themselves are a good PNG.
    const std::string failing[] = {folder.Write("broken.png", {1, 2, 3}),
                                   folder.Path("missing.png"),
                                   folder.Write("other.gif", TinyPng())};
    for (const std::string& path : failing) {
        SCOPED_TRACE(path);
        EXPECT_THROW(picture.LoadFromFile(path), Exception);
        EXPECT_EQ(picture.Pixels(), before);
        EXPECT_EQ(picture.Pixels()->pixels, pixels);
        EXPECT_EQ(picture.Format(), PictureFormat::Png);
        EXPECT_EQ(changes, 1);
    }
    // Failed loads must not block a later good one, which raises the count from 1 to 2.
    picture.LoadFromFile(folder.Write("second.bmp", TinyBmp()));
    EXPECT_EQ(picture.Format(), PictureFormat::Bitmap);
    EXPECT_EQ(picture.Width(), 1);
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace qw
