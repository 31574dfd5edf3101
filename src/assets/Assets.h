#pragma once
// The skin's pictures, built into the executable from the files beside this header.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qw::assets {

// The bytes of the built-in file `name` (for example "background.png"); empty when there is none.
std::span<const uint8_t> Get(std::string_view name);

} // namespace qw::assets
