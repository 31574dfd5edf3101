// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading files by descriptor, the one place that knows how each system opens and reads them.
// Paths are UTF-8. Every call sets errno on failure as the C library does.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qw::files {

// Opens `path` for reading: the descriptor, or -1. Never blocks on a named pipe, and the
// descriptor is not inherited by programs started later.
int OpenForReading(const std::string& path);
// The size of the open file when it is a regular file; -1 for anything else (a folder, a pipe).
int64_t RegularFileSize(int fd);
// Up to `count` bytes from the current position; 0 at the end, -1 on an error. Interrupted
// reads are retried.
int64_t ReadSome(int fd, void* out, size_t count);
// Up to `count` bytes from `offset`; 0 at the end, -1 on an error. Several threads may read one
// descriptor at once; whether the current position moves is not said.
int64_t ReadAt(int fd, void* out, size_t count, uint64_t offset);
// Moves the current position to `offset` (from the start) or by `offset` (SeekFrom::Current);
// the new position, or -1.
enum class SeekFrom { Start, Current };
int64_t Seek(int fd, int64_t offset, SeekFrom from);
void Close(int fd) noexcept;
// Asks the system to read no more of [offset, offset + length) ahead than is asked for; where it
// cannot be asked, nothing happens.
void ReadNoMoreThanAsked(int fd, uint64_t offset, uint64_t length) noexcept;
// Whether `path` names something this process may read.
bool Readable(const std::string& path);

} // namespace qw::files
