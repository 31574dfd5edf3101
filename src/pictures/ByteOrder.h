// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Little-endian fields of the Windows picture formats, read from a checked position.
#include <cstddef>
#include <cstdint>
#include <span>

namespace qw {

// Callers check the range first; these only assemble bytes.
inline uint16_t ReadU16(std::span<const uint8_t> data, size_t at) {
    return uint16_t(data[at] | data[at + 1] << 8);
}
inline uint32_t ReadU32(std::span<const uint8_t> data, size_t at) {
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
           uint32_t(data[at + 3]) << 24;
}
inline int32_t ReadI32(std::span<const uint8_t> data, size_t at) {
    return int32_t(ReadU32(data, at));
}
inline int16_t ReadI16(std::span<const uint8_t> data, size_t at) {
    return int16_t(ReadU16(data, at));
}
// True when [at, at + length) lies inside the data, without overflow.
inline bool InRange(std::span<const uint8_t> data, uint64_t at, uint64_t length) {
    return at <= data.size() && length <= data.size() - at;
}

} // namespace qw
