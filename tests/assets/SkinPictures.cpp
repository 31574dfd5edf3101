// SPDX-License-Identifier: GPL-2.0-or-later
#include "SkinPictures.h"

#include "assets/Assets.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <map>
#include <string>

namespace qw::test {

const Raster& SkinPicture(std::string_view name) {
    // The transparent comparator lets find take the string_view as it is, without building a
    // std::string for each lookup.
    static std::map<std::string, Raster, std::less<>> cache;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    Raster raster;
    std::span<const uint8_t> bytes = assets::Get(name);
    if (bytes.empty()) {
        ADD_FAILURE() << name << " is not built in";
    } else {
        try {
            raster = DecodePicture(bytes, PictureFormat::Png).raster;
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << " does not decode: " << e.what();
        }
    }
    if (raster.Empty()) {
        // Failures stay out of the cache, so each later test asking for the same name tries again
        // and records its own failure.
        static const Raster none;
        return none;
    }
    // A std::map never moves its elements, so references returned earlier stay valid as more
    // pictures are added.
    return cache.emplace(std::string(name), std::move(raster)).first->second;
}

} // namespace qw::test
