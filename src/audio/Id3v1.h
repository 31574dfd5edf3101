// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The ID3v1 tag: the last 128 bytes of an MP3 file when they begin with "TAG".
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qw::audio {

class ByteSource;

constexpr size_t kId3v1Bytes = 128;

// The tag block exactly as it ends `file`, or nullopt when the file has none.
std::optional<std::array<char, kId3v1Bytes>> FindId3v1(std::span<const uint8_t> file);

// The same for a source, reading only its last 128 bytes.
std::optional<std::array<char, kId3v1Bytes>> ReadId3v1(const ByteSource& source);

} // namespace qw::audio
