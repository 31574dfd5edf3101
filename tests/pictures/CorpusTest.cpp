// SPDX-License-Identifier: GPL-2.0-or-later
// Real files from public picture test suites, when the shared corpus is beside the project.
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qw {
namespace {

namespace fs = std::filesystem;

fs::path PicturesDir() {
    return fs::path(QW_CORPUS_DIR) / "pictures";
}

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() != ".md")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

#define SKIP_WITHOUT_CORPUS()                                                                      \
    if (!fs::is_directory(PicturesDir()))                                                          \
    GTEST_SKIP() << "picture corpus not found at " << PicturesDir()

class PictureCorpus : public testing::TestWithParam<const char*> {};

TEST_P(PictureCorpus, EveryGoodFileDecodes) {
    SKIP_WITHOUT_CORPUS();
    std::vector<fs::path> files = FilesIn(PicturesDir() / GetParam());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        try {
            LoadedPicture picture = LoadPictureFile(file.string());
            EXPECT_GT(picture.raster.width, 0);
            EXPECT_GT(picture.raster.height, 0);
            EXPECT_EQ(picture.raster.pixels.size(),
                      size_t(picture.raster.width) * size_t(picture.raster.height));
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Questionable files may be refused, but only with a message.
TEST_P(PictureCorpus, QuestionableFilesDecodeOrFailWithAMessage) {
    SKIP_WITHOUT_CORPUS();
    for (const fs::path& file : FilesIn(PicturesDir() / GetParam() / "questionable")) {
        SCOPED_TRACE(file.filename().string());
        try {
            LoadedPicture picture = LoadPictureFile(file.string());
            EXPECT_FALSE(picture.raster.Empty());
            std::printf("  %-40s decodes %dx%d\n", file.filename().c_str(), picture.raster.width,
                        picture.raster.height);
        } catch (const Exception& e) {
            EXPECT_STRNE(e.what(), "");
            std::printf("  %-40s refused: %s\n", file.filename().c_str(), e.what());
        }
    }
}

// Files in the suites' broken folders whose pixels are in fact whole and correct.
bool IsSoundDespiteFolder(const std::string& name) {
    static const char* const sound[] = {
        "baddens1.bmp", // only the pixels-per-metre density is extreme
        "baddens2.bmp",
        "multiple-0xff-before-eoi.jpg", // fill bytes before a marker are allowed
        // Damage that leaves every record we draw whole: a selection that still names a live
        // object, a corrupted EMF+ record (those are not drawn, their GDI twins are), a string
        // that is garbled but complete.
        "bad_corrupted_2014-12-07-140817.emf",
        "bad_corrupted_2014-12-07-163010.emf",
        "bad_corrupted_2016-02-02-210039.emf",
    };
    return std::find(std::begin(sound), std::end(sound), name) != std::end(sound);
}

TEST_P(PictureCorpus, EveryBrokenFileFailsWithAMessage) {
    SKIP_WITHOUT_CORPUS();
    for (const fs::path& file : FilesIn(PicturesDir() / GetParam() / "bad")) {
        SCOPED_TRACE(file.filename().string());
        try {
            LoadedPicture picture = LoadPictureFile(file.string());
            if (!IsSoundDespiteFolder(file.filename().string()))
                ADD_FAILURE() << "decoded " << picture.raster.width << "x" << picture.raster.height;
        } catch (const Exception& e) {
            EXPECT_STRNE(e.what(), "");
            std::printf("  %-40s %s\n", file.filename().c_str(), e.what());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Suites, PictureCorpus,
                         testing::Values("png", "bmp", "jpeg", "ico", "metafile"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace qw
