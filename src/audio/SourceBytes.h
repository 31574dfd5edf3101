#pragma once
// Reads the bytes a channel is made from, whole, at create time, so that playing never touches
// the disk. Sizes are bounded so that a hostile or mistaken file cannot exhaust memory.
#include <cstdint>
#include <string>
#include <vector>

namespace qw::audio {

constexpr uint64_t kMaxSourceBytes = 256ull * 1024 * 1024;

// `lengthBytes` bytes (0: to the end) from `offsetBytes` into the regular file at `path`.
// Throws std::runtime_error for a missing, unreadable or non-regular file (a directory, a pipe),
// a range outside the file, or more than kMaxSourceBytes.
std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t offsetBytes,
                                   uint64_t lengthBytes);

// A copy of `lengthBytes` bytes at `data` + `offsetBytes`. Throws for null data, a length of 0 or
// one above kMaxSourceBytes.
std::vector<uint8_t> CopyMemoryBytes(const void* data, uint64_t offsetBytes, uint64_t lengthBytes);

} // namespace qw::audio
