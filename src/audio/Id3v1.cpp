// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/Id3v1.h"

#include "audio/ByteSource.h"

#include <algorithm>

namespace qw::audio {

std::optional<std::array<char, kId3v1Bytes>> FindId3v1(std::span<const uint8_t> file) {
    if (file.size() < kId3v1Bytes)
        return std::nullopt;
    auto tag = file.last(kId3v1Bytes);
    if (tag[0] != 'T' || tag[1] != 'A' || tag[2] != 'G')
        return std::nullopt;
    std::array<char, kId3v1Bytes> block;
    std::copy(tag.begin(), tag.end(), reinterpret_cast<uint8_t*>(block.data()));
    return block;
}

std::optional<std::array<char, kId3v1Bytes>> ReadId3v1(const ByteSource& source) {
    // Must come before the subtraction below: for a 100-byte source, 100 - 128 in unsigned
    // arithmetic wraps to a huge offset.
    if (source.Size() < kId3v1Bytes)
        return std::nullopt;
    std::array<uint8_t, kId3v1Bytes> tail{};
    // A short read counts as no tag; otherwise a tail beginning with "TAG" would pass with its
    // unread bytes still zero.
    if (source.ReadAt(source.Size() - kId3v1Bytes, tail.data(), tail.size()) != tail.size())
        return std::nullopt;
    return FindId3v1(tail);
}

} // namespace qw::audio
