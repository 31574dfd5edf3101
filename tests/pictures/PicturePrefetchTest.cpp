// Start-up decodes the INFO page ahead, on a helper thread. The load that takes the result must
// give exactly what a load of the file at that moment gives: the same pixels, the same failure
// message, and the file's new content when it changed in between.
#include "pictures/PicturePrefetch.h"
#include "DecodeAs.h"
#include "support/Files.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace qw {
namespace {

using testing::MakeRaster;
using testing::TempDir;
using testing::WritePng;

Raster Stripes(int w, int h, uint32_t tint) {
    return MakeRaster(w, h, [tint](int x, int y) { return 0xFF000000u | tint | uint32_t(x ^ y); });
}

std::string FailureOf(const std::string& path) {
    return test::LoadFailure(path);
}

TEST(PicturePrefetch, TakenLoadEqualsAPlainLoadAndIsTakenOnce) {
    TempDir dir;
    const std::string path = dir.Path() + "page.png";
    WritePng(path, Stripes(61, 300, 0x00102030u));
    const Raster plain = ReadPictureFile(path).raster;

    PrefetchPictureFile(path);
    LoadedPicture first = LoadPictureFile(path);
    EXPECT_EQ(first.format, PictureFormat::Png);
    EXPECT_EQ(first.raster.width, 61);
    EXPECT_EQ(first.raster.pixels, plain.pixels);
    EXPECT_FALSE(TakePrefetchedPicture(path)) << "a prefetched picture is handed out once";
    EXPECT_EQ(LoadPictureFile(path).raster.pixels, plain.pixels);
}

TEST(PicturePrefetch, FileChangedAfterThePrefetchIsReadAgain) {
    TempDir dir;
    const std::string path = dir.Path() + "page.png";
    WritePng(path, Stripes(40, 40, 0x00FF0000u));
    // The helper reads the old file, or the new one, or a half-written one: the load must
    // give the new picture in every case.
    PrefetchPictureFile(path);
    WritePng(path, Stripes(50, 20, 0x000000FFu));
    LoadedPicture loaded = LoadPictureFile(path);
    EXPECT_EQ(loaded.raster.width, 50);
    EXPECT_EQ(loaded.raster.height, 20);
    EXPECT_EQ(loaded.raster.pixels, Stripes(50, 20, 0x000000FFu).pixels);
}

TEST(PicturePrefetch, FailuresKeepTheirMessagesAndTiming) {
    TempDir dir;
    const std::string missing = dir.Path() + "quartzwell.png";
    const std::string plainMissing = FailureOf(missing);
    EXPECT_EQ(plainMissing, "Cannot open file " + missing);
    PrefetchPictureFile(missing);
    EXPECT_EQ(FailureOf(missing), plainMissing);

    // Missing when prefetched, there when loaded: the load sees the file.
    PrefetchPictureFile(missing);
    WritePng(missing, Stripes(8, 8, 0));
    EXPECT_EQ(LoadPictureFile(missing).raster.width, 8);

    const std::string damaged = dir.Write("damaged.png", "\x89PNG\r\n\x1a\n but nothing else");
    const std::string plainDamaged = FailureOf(damaged);
    EXPECT_NE(plainDamaged, "(loaded)");
    PrefetchPictureFile(damaged);
    EXPECT_EQ(FailureOf(damaged), plainDamaged);
}

TEST(PicturePrefetch, APagePrefetchedIsTakenOnlyByAPageLoad) {
    TempDir dir;
    const std::string path = dir.Path() + "quartzwell.png";
    WritePng(path, Stripes(30, 20, 0x00203040u));
    PrefetchPictureFile(path, PictureUse::Page);
    EXPECT_FALSE(TakePrefetchedPicture(path, PictureUse::Picture));
    const LoadedPicture page = LoadPictureFile(path, PictureUse::Page);
    ASSERT_NE(page.page, nullptr);
    EXPECT_EQ(page.page->Height(), 20);
    EXPECT_FALSE(TakePrefetchedPicture(path, PictureUse::Page)) << "taken by the load above";
}

TEST(PicturePrefetch, OnlyTheSamePathTakesTheResult) {
    TempDir dir;
    const std::string a = dir.Path() + "a.png";
    const std::string b = dir.Path() + "b.png";
    WritePng(a, Stripes(10, 10, 0x00AA0000u));
    WritePng(b, Stripes(12, 12, 0x0000AA00u));
    PrefetchPictureFile(a);
    EXPECT_EQ(LoadPictureFile(b).raster.width, 12);
    EXPECT_EQ(LoadPictureFile(dir.Path() + "./a.png").raster.width, 10);
    std::optional<LoadedPicture> taken = TakePrefetchedPicture(a);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->raster.pixels, Stripes(10, 10, 0x00AA0000u).pixels);
}

} // namespace
} // namespace qw
