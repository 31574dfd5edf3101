// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileReading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw::files {

// Thin wrappers over the POSIX descriptor calls: ReadSome and Seek share the descriptor's
// position, ReadAt leaves it alone, and both reads repeat only when a signal interrupts them
// before any byte arrives.
int OpenForReading(const std::string& path) {
    // Non-blocking, or opening a named pipe would wait for a writer for ever; a regular file
    // reads the same either way.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

int64_t RegularFileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64_t(info.st_size);
}

int64_t ReadSome(int fd, void* out, size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, out, count);
        // A short count is returned as it is, so a caller that needs all of count must call again
        // until 0.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int64_t ReadAt(int fd, void* out, size_t count, uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, out, count, off_t(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int64_t Seek(int fd, int64_t offset, SeekFrom from) {
    return ::lseek(fd, off_t(offset), from == SeekFrom::Start ? SEEK_SET : SEEK_CUR);
}

void Close(int fd) noexcept {
    ::close(fd);
}

void ReadNoMoreThanAsked(int fd, uint64_t offset, uint64_t length) noexcept {
    ::posix_fadvise(fd, off_t(offset), off_t(length), POSIX_FADV_RANDOM);
}

// access tests with the real user and group ids, not the effective ones, and a folder can pass
// too.
bool Readable(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

} // namespace qw::files
