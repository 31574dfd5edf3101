// Picture files that once made a decoder fault (most found by the fuzz targets), kept in
// fixtures/regression/ and loaded as the viewers load them. Each must decode or fail with the
// message given here; under AddressSanitizer and UndefinedBehaviorSanitizer any fault on the way
// fails the run too.
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace qw {
namespace {

namespace fs = std::filesystem;

struct Regression {
    const char* file;
    const char* message; // "" when the picture decodes
};

constexpr Regression kRegressions[] = {
    // Sides of 2^32 - 1 in a PNG entry overflowed the area that picks the largest entry, so the
    // small bitmap was taken for the larger.
    {"ico-png-side-product-overflow.ico", "Icon image is not valid"},
};

fs::path RegressionDir() {
    return fs::path(QW_SOURCE_DIR) / "tests/pictures/fixtures/regression";
}

TEST(PictureRegression, EachFileDecodesOrFailsWithItsMessage) {
    for (const Regression& r : kRegressions) {
        SCOPED_TRACE(r.file);
        std::string message;
        try {
            LoadedPicture picture = LoadPictureFile((RegressionDir() / r.file).string());
            EXPECT_EQ(picture.raster.pixels.size(),
                      size_t(picture.raster.width) * size_t(picture.raster.height));
            EXPECT_FALSE(picture.raster.Empty());
        } catch (const Exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, r.message);
    }
}

TEST(PictureRegression, EveryFixtureIsListed) {
    for (const auto& entry : fs::directory_iterator(RegressionDir())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::any_of(std::begin(kRegressions), std::end(kRegressions),
                                [&](const Regression& r) { return name == r.file; }))
            << name << " is not in the list";
    }
}

} // namespace
} // namespace qw
