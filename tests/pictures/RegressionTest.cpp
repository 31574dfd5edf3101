// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files that once made a decoder fault (most found by the fuzz targets), kept in
// fixtures/regression/ and loaded as the viewers load them. Each must decode or fail with the
// message given here. Each is loaded in a child process whose address space is capped a little
// above the largest picture allowed, so a decoder that asks for far more memory than that fails
// there and gives another outcome. Under AddressSanitizer (which needs a huge address space, so
// no cap) the files are loaded in the test's own process, and any memory fault or leak on the
// way fails the run too.
#include "pictures/PictureLimits.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define QW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_ADDRESS_SANITIZER 1
#endif
#endif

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
    // A 60-byte file whose text chunk declares 2 GB, which libpng allocated before reading.
    {"png-text-chunk-declares-2gb.png", "PNG image is not valid: truncated data"},
    // Bitmaps drawn after a record had put the cairo context into its error state leaked two
    // patterns each (found by the leak checker).
    {"emf-bitmaps-on-a-failed-context.emf", "Metafile is not valid"},
    // Records that put cairo's surface into an error state left no pixels, and the empty
    // picture was returned as a success.
    {"emf-surface-in-error-gives-no-pixels.emf", "Metafile is not valid"},
    // A PNG entry whose first IDAT chunk holds no bytes: reading it copied them from a null
    // buffer (found by the undefined behaviour checker).
    {"ico-png-empty-first-idat.ico", "Icon image is not valid"},
};

fs::path RegressionDir() {
    return fs::path(QW_SOURCE_DIR) / "tests/pictures/fixtures/regression";
}

#ifndef QW_ADDRESS_SANITIZER
// The process's current address space in bytes, from /proc.
uint64_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

void CapAddressSpace() {
    // The largest raster allowed plus as much again for a decoder's own buffers.
    rlim_t cap = AddressSpaceBytes() + 2 * uint64_t(kMaxPictureBytes);
    rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
}
#endif

// What loading the file ends with: "" when it decodes to a whole raster, else the message.
std::string Outcome(const fs::path& path) {
    try {
        LoadedPicture picture = LoadPictureFile(path.string());
        if (picture.raster.Empty() ||
            picture.raster.pixels.size() !=
                size_t(picture.raster.width) * size_t(picture.raster.height))
            return "an empty raster or one that does not match its size";
        return "";
    } catch (const Exception& e) {
        return e.what();
    }
}

TEST(PictureRegression, EachFileDecodesOrFailsWithItsMessage) {
#ifndef QW_ADDRESS_SANITIZER
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
    for (const Regression& r : kRegressions) {
        SCOPED_TRACE(r.file);
        fs::path path = RegressionDir() / r.file;
#ifdef QW_ADDRESS_SANITIZER
        // In this process, so that the leak checker sees what the decoder leaves behind.
        EXPECT_EQ(Outcome(path), r.message);
#else
        EXPECT_EXIT(
            {
                CapAddressSpace();
                std::string outcome = Outcome(path);
                std::fprintf(stderr, "outcome: \"%s\"\n", outcome.c_str());
                std::_Exit(outcome == r.message ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
#endif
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
