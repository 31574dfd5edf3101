#pragma once
// The ID3v1 tag: the last 128 bytes of an MP3 file when they begin with "TAG".
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qw::audio {

constexpr size_t kId3v1Bytes = 128;

// The tag block exactly as it ends `file`, or nullopt when the file has none.
std::optional<std::array<char, kId3v1Bytes>> FindId3v1(std::span<const uint8_t> file);

} // namespace qw::audio
