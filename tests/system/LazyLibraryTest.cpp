// SPDX-License-Identifier: GPL-2.0-or-later
// A library opened at its first call: the same functions as linking it gives, and a clear
// failure where the library or a function is missing.
#include "system/LazyLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qw {
namespace {

std::string FailureOf(LazyLibrary& library, const char* name) {
    try {
        library.Symbol(name);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(LazyLibrary, OpensAtTheFirstCallAndFailsClearly) {
    LazyLibrary maths("libm.so.6");
    EXPECT_FALSE(maths.Opened());
    auto* cosine = reinterpret_cast<double (*)(double)>(maths.Symbol("cos"));
    EXPECT_TRUE(maths.Opened());
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.5), std::cos(0.5));
    EXPECT_EQ(FailureOf(maths, "no_such_function"),
              "Cannot load libm.so.6: no_such_function is missing");

    LazyLibrary missing("libquartzwell-none.so.9");
    EXPECT_EQ(FailureOf(missing, "cos").rfind("Cannot load libquartzwell-none.so.9: ", 0), 0u)
        << FailureOf(missing, "cos");
    EXPECT_FALSE(missing.Opened());
}

} // namespace
} // namespace qw
