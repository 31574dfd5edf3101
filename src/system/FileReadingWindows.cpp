// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileReading.h"

#include "system/WideText.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace qw::files {

int OpenForReading(const std::string& path) {
    return ::_wopen(Utf16(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int64_t RegularFileSize(int fd) {
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)
        return -1;
    return int64_t(info.st_size);
}

int64_t ReadSome(int fd, void* out, size_t count) {
    // _read takes an unsigned int count.
    const unsigned piece = count > 0x40000000u ? 0x40000000u : unsigned(count);
    return ::_read(fd, out, piece);
}

int64_t ReadAt(int fd, void* out, size_t count, uint64_t offset) {
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // ReadFile with an offset of its own reads there whatever other threads do with the file's
    // position, which is what pread does.
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    const DWORD piece = count > 0x40000000u ? 0x40000000u : DWORD(count);
    if (!ReadFile(handle, out, piece, &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        errno = EIO;
        return -1;
    }
    return int64_t(got);
}

int64_t Seek(int fd, int64_t offset, SeekFrom from) {
    return ::_lseeki64(fd, offset, from == SeekFrom::Start ? SEEK_SET : SEEK_CUR);
}

void Close(int fd) noexcept {
    ::_close(fd);
}

void ReadNoMoreThanAsked(int, uint64_t, uint64_t) noexcept {
    // Windows reads ahead per handle as it sees the pattern of reads; there is no hint to give.
}

bool Readable(const std::string& path) {
    return ::_waccess(Utf16(path).c_str(), 4) == 0;
}

} // namespace qw::files
