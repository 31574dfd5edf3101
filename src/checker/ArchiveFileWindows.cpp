// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ArchiveFile.h"

#include "system/Exception.h"
#include "system/WideText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace qw::checker {

// Writes an archive into a temporary file next to its final path and moves it there only on
// Commit. The constructor claims the temporary name, WriteAt, Write and CutTo fill the file while
// m_size follows its logical end, and Commit closes it before the move. If Commit is not reached
// or fails, the destructor closes what is still open and removes the temporary file. Failures
// leave through Fail as exceptions naming the final path. LocalTimeOf stands apart and turns
// seconds since 1970 into calendar fields.
PartialFile::PartialFile(std::string path) : m_path(std::move(path)) {
    // A name of its own beside the archive, made only if nobody holds it (as mkstemp does).
    std::mt19937_64 random{std::random_device{}() ^ uint64_t(GetCurrentProcessId())};
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFF));
        const std::string partial = m_path + ".partial-" + suffix;
        m_fd =
            ::_wopen(Utf16(partial).c_str(),
                     _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (m_fd >= 0)
            m_partial = partial;
        else if (errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        Fail(std::strerror(errno));
}

PartialFile::~PartialFile() {
    if (m_fd >= 0)
        ::_close(m_fd);
    if (!m_committed && !m_partial.empty())
        ::_wunlink(Utf16(m_partial).c_str());
}

void PartialFile::Fail(const std::string& why) const {
    throw Exception("Cannot write " + m_path + ": " + why);
}

void PartialFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    // One thread writes the archive: a seek and a write do what pwrite does.
    if (::_lseeki64(m_fd, int64_t(offset), SEEK_SET) < 0)
        Fail(std::strerror(errno));
    // _write takes an unsigned count and returns an int, so the data goes out in pieces of at most
    // 1 GiB; a short write just moves `done` on and the loop continues.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t done = 0; done < size;) {
        const unsigned piece = unsigned(std::min<size_t>(size - done, 1u << 30));
        const int n = ::_write(m_fd, bytes + done, piece);
        if (n < 0)
            Fail(std::strerror(errno));
        done += size_t(n);
    }
    // Patching earlier bytes must not move the end: with 100 bytes written, 4 bytes at offset 10
    // leave m_size at 100, and the next Write appends there.
    m_size = std::max(m_size, offset + size);
}

void PartialFile::Write(const void* data, size_t size) {
    WriteAt(m_size, data, size);
}

void PartialFile::CutTo(uint64_t size) {
    // _chsize_s returns its error code, so that value is reported rather than errno.
    const errno_t failed = ::_chsize_s(m_fd, int64_t(size));
    if (failed != 0)
        Fail(std::strerror(failed));
    m_size = size;
}

void PartialFile::Commit() {
    // m_fd is cleared before the close, so the destructor cannot close the same descriptor again
    // when this step throws.
    const int fd = m_fd;
    m_fd = -1;
    if (::_close(fd) != 0)
        Fail(std::strerror(errno));
    // As rename does on Linux: an archive of that name already there is replaced.
    if (!MoveFileExW(Utf16(m_partial).c_str(), Utf16(m_path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(std::strerror(GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO));
    m_committed = true;
}

LocalTime LocalTimeOf(int64_t seconds) {
    const __time64_t t = seconds;
    std::tm tm{};
    // A time that cannot be converted gives a default LocalTime instead of an exception. tm counts
    // years from 1900 and months from 0, hence the offsets below.
    if (::_localtime64_s(&tm, &t) != 0)
        return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace qw::checker
