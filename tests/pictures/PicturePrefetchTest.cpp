// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures read ahead on helper threads. A load that takes one must give exactly what a load of
// the file at that moment gives: the same pixels, the same failure message, and the file's new
// content when it changed in between; and the spares never take more places than allowed.
#include "pictures/PicturePrefetch.h"
#include "DecodeAs.h"
#include "WindowsFixtures.h"
#include "pictures/TPicture.h"
#include "support/Files.h"
#include "system/Exception.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace qw {
namespace {

using testing::MakeRaster;
using testing::TempDir;
using testing::WritePng;

Raster Stripes(int w, int h, uint32_t tint) {
    return MakeRaster(w, h, [tint](int x, int y) { return 0xFF000000u | tint | uint32_t(x ^ y); });
}

// The message of a load through `ahead`, or "(loaded)".
std::string FailureThrough(PicturePrefetch& ahead, const std::string& path) {
    TPicture picture;
    try {
        picture.LoadFromFile(path, PictureUse::Picture, &ahead);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(PicturePrefetch, TakenOnceBySameUseAndPathWithThePlainPixels) {
    TempDir dir;
    const std::string a = dir.Path() + "a.png";
    const std::string b = dir.Path() + "b.png";
    WritePng(a, Stripes(61, 300, 0x00102030u));
    WritePng(b, Stripes(12, 12, 0x0000AA00u));
    const Raster plain = LoadPictureFile(a).raster;

    PicturePrefetch ahead(2);
    ahead.Start(a);
    ahead.Start(a); // asked twice, read once
    ahead.WaitUntilSettled();
    EXPECT_TRUE(ahead.Holds(a));
    EXPECT_EQ(ahead.PlacesTaken(), 1u);
    EXPECT_FALSE(ahead.Take(b)) << "never asked for";
    EXPECT_FALSE(ahead.Take(dir.Path() + "./a.png")) << "another spelling is another file";
    EXPECT_FALSE(ahead.Take(a, PictureUse::Page)) << "read as a picture, not a page";
    std::optional<LoadedPicture> taken = ahead.Take(a);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->format, PictureFormat::Png);
    EXPECT_EQ(taken->raster.pixels, plain.pixels);
    EXPECT_FALSE(ahead.Take(a)) << "handed out once";
    EXPECT_EQ(ahead.PlacesTaken(), 0u);

    ahead.Start(a, PictureUse::Page);
    TPicture page;
    page.LoadFromFile(a, PictureUse::Page, &ahead);
    ASSERT_NE(page.Coded(), nullptr);
    EXPECT_EQ(page.Height(), 300);
    EXPECT_TRUE(ahead.Wanted().empty());
}

TEST(PicturePrefetch, AFileChangedSinceItWasReadIsReadAgain) {
    TempDir dir;
    const std::string path = dir.Path() + "p.png";
    for (bool settled : {true, false}) {
        SCOPED_TRACE(settled ? "changed after the decode" : "changed while it may run");
        WritePng(path, Stripes(40, 40, 0x00FF0000u));
        PicturePrefetch ahead(2);
        ahead.Start(path);
        if (settled) {
            ahead.WaitUntilSettled();
            ASSERT_TRUE(ahead.Holds(path));
        }
        // The helper reads the old file, the new one or a half-written one: the load must
        // give the new picture in every case.
        WritePng(path, Stripes(50, 20, 0x000000FFu));
        TPicture picture;
        picture.LoadFromFile(path, PictureUse::Picture, &ahead);
        ASSERT_NE(picture.Pixels(), nullptr);
        EXPECT_EQ(picture.Width(), 50);
        EXPECT_EQ(picture.Pixels()->pixels, Stripes(50, 20, 0x000000FFu).pixels);
    }
}

// A picture rewritten in place by a program that keeps its size and puts its modification time
// back (as copying tools and some editors do), within the same tick of the clock as the read
// ahead or on a file system whose times are coarse: whatever the stamp says, the load gives the
// new pixels, and an unchanged file is still taken from memory.
TEST(PicturePrefetch, APictureRewrittenInPlaceWithItsSizeAndTimeKeptIsReadAgain) {
    TempDir dir;
    const std::string path = dir.Path() + "p.bmp";
    for (auto stamps :
         {PicturePrefetch::Stamps::AsTheFileSystemKeepsThem, PicturePrefetch::Stamps::AsOnFat}) {
        SCOPED_TRACE(stamps == PicturePrefetch::Stamps::AsOnFat ? "FAT's stamps"
                                                                : "this file system's stamps");
        testing::WriteBmp24(path, Stripes(40, 30, 0x00FF0000u));
        const std::vector<uint32_t> red = LoadPictureFile(path).raster.pixels;
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        PicturePrefetch ahead(2, 1, stamps);
        ahead.Start(path);
        ahead.WaitUntilSettled();
        ASSERT_TRUE(ahead.Holds(path));
        // Unchanged: taken from memory.
        ASSERT_TRUE(ahead.Take(path));

        ahead.Start(path);
        ahead.WaitUntilSettled();
        ASSERT_TRUE(ahead.Holds(path));
        testing::WriteBmp24(path, Stripes(40, 30, 0x000000FFu));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        const std::vector<uint32_t> blue = LoadPictureFile(path).raster.pixels;
        ASSERT_NE(blue, red);

        TPicture picture;
        picture.LoadFromFile(path, PictureUse::Picture, &ahead);
        ASSERT_NE(picture.Pixels(), nullptr);
        EXPECT_EQ(picture.Pixels()->pixels, blue);
    }
}

TEST(PicturePrefetch, FailuresKeepTheirMessages) {
    TempDir dir;
    const std::string missing = dir.Path() + "quartzwell.png";
    const std::string damaged = dir.Write("damaged.png", "\x89PNG\r\n\x1a\n but nothing else");
    const std::string unknown = dir.Write("notes.txt", "text");
    for (const std::string& path : {missing, damaged, unknown}) {
        SCOPED_TRACE(path);
        const std::string plain = test::LoadFailure(path);
        EXPECT_NE(plain, "(loaded)");
        PicturePrefetch ahead(2);
        ahead.Start(path);
        ahead.WaitUntilSettled();
        EXPECT_FALSE(ahead.Holds(path));
        EXPECT_EQ(ahead.PlacesTaken(), 0u) << "a failure holds no pixels";
        EXPECT_EQ(FailureThrough(ahead, path), plain);
    }
    // Missing when read ahead, there when loaded: the load sees the file.
    PicturePrefetch ahead(2);
    ahead.Start(missing);
    ahead.WaitUntilSettled();
    WritePng(missing, Stripes(8, 8, 0));
    EXPECT_EQ(FailureThrough(ahead, missing), "(loaded)");
}

TEST(PicturePrefetch, NeverTakesMorePlacesThanItsCapacity) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(dir.Path() + std::to_string(i) + ".png");
        WritePng(paths.back(), Stripes(300, 200 + i, 0x00203040u));
    }
    PicturePrefetch ahead(2);
    for (const std::string& p : paths)
        ahead.Start(p);
    EXPECT_LE(ahead.PlacesTaken(), 2u);
    ahead.WaitUntilSettled();
    // The oldest two are held; the others wait in line for a place.
    EXPECT_EQ(ahead.PlacesTaken(), 2u);
    EXPECT_TRUE(ahead.Holds(paths[0]));
    EXPECT_TRUE(ahead.Holds(paths[1]));
    EXPECT_FALSE(ahead.Holds(paths[2]));

    // Taking one frees its place for the next in line.
    ASSERT_TRUE(ahead.Take(paths[0]));
    ahead.WaitUntilSettled();
    EXPECT_TRUE(ahead.Holds(paths[2]));
    EXPECT_EQ(ahead.PlacesTaken(), 2u);

    // Room for a load of the caller's own: the last asked for goes, and nothing begins in the
    // freed place until the room is let go.
    {
        PicturePrefetch::Room room = ahead.MakeRoom();
        EXPECT_EQ(ahead.PlacesTaken(), 1u);
        EXPECT_TRUE(ahead.Holds(paths[1]));
        EXPECT_FALSE(ahead.Holds(paths[2]));
        ahead.WaitUntilSettled();
        EXPECT_FALSE(ahead.Holds(paths[3])) << "still in line";
        EXPECT_EQ(ahead.PlacesTaken(), 1u);
    }
    ahead.WaitUntilSettled();
    EXPECT_TRUE(ahead.Holds(paths[3]));
    EXPECT_EQ(ahead.PlacesTaken(), 2u);

    // Forgetting frees the held ones and the ones in line.
    ahead.Start(paths[0]);
    ahead.KeepOnly(std::vector<std::string>{paths[0]});
    EXPECT_EQ(ahead.Wanted(), std::vector<std::string>{paths[0]});
    ahead.WaitUntilSettled();
    EXPECT_EQ(ahead.PlacesTaken(), 1u);
    ahead.Clear();
    EXPECT_EQ(ahead.PlacesTaken(), 0u);
    EXPECT_TRUE(ahead.Wanted().empty());
    EXPECT_FALSE(ahead.Take(paths[0]));
}

// An enhanced metafile of `runs` text records in fonts of many sizes: its decode looks fonts up
// and draws text all the way through.
std::vector<uint8_t> ManyTextRuns(int runs) {
    constexpr int kLetters = 64;
    test::EmfWriter emf(2540, 1270);
    for (int i = 0; i < runs; ++i) {
        test::Bytes font;
        font.U32(1).I32(-10 - i % 40).I32(0).I32(0).I32(0).I32(400).U32(0).U32(0);
        for (char c : std::string(i % 2 ? "Sans" : "Serif"))
            font.U16(uint8_t(c));
        while (font.Size() < 4 + 92 + 236)
            font.U8(0);
        test::Bytes text;
        text.I32(0).I32(0).I32(96).I32(48).U32(1).U32(0).U32(0);
        text.I32(i % 90).I32(30).U32(kLetters).U32(76).U32(0);
        text.I32(0).I32(0).I32(0).I32(0).U32(76 + 2 * kLetters); // rectangle, advances at
        for (int c = 0; c < kLetters; ++c)
            text.U16(uint16_t('A' + (c + i) % 58));
        for (int c = 0; c < kLetters; ++c)
            text.I32(6);
        emf.Record(82, font.Get()).Record(37, {1}).Record(84, text.Get()).Record(40, {1});
    }
    return emf.Finish();
}

// The program keeps its read-ahead for its whole life and leaves with a metafile still being
// decoded; what the text drawing hands back at exit must wait for that decode.
TEST(PicturePrefetchDeathTest, ExitWhileAMetafileIsDecodedAheadEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string big = dir.Path() + "big.emf";
    const std::vector<uint8_t> bytes = ManyTextRuns(2000);
    dir.Write("big.emf", std::string(bytes.begin(), bytes.end()));
    const std::vector<uint8_t> small = ManyTextRuns(1);
    EXPECT_EXIT(
        {
            static PicturePrefetch ahead(2);                // made first, as the program's is
            test::DecodeAs(small, PictureFormat::Metafile); // text drawn before the read-ahead's
            ahead.Start(big);
            while (!ahead.Underway(big))
                std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qw
