// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ArchiveFile.h"

#include "system/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace qw::checker {

// Builds an archive under a temporary name in the target's own folder, so that the final rename
// stays on one file system and replaces an older archive in one step. Writes go to explicit
// offsets, with m_size marking the end; Commit closes and renames, and the destructor removes
// whatever was not committed.
PartialFile::PartialFile(std::string path) : m_path(std::move(path)) {
    std::string pattern = m_path + ".partial-XXXXXX";
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0)
        Fail(std::strerror(errno));
    m_partial = pattern;
    // mkstemp makes the file private; an archive for others is as readable as the umask lets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
}

PartialFile::~PartialFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_partial.empty())
        ::unlink(m_partial.c_str());
}

void PartialFile::Fail(const std::string& why) const {
    throw Exception("Cannot write " + m_path + ": " + why);
}

void PartialFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // pwrite may take only part of the data or be interrupted by a signal, so it goes on from
    // `done`.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(m_fd, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(std::strerror(errno));
        done += size_t(n);
    }
    // Patching 30 bytes at offset 0 of a 500-byte file leaves 500; adding 20 at the end gives 520.
    m_size = std::max(m_size, offset + size);
}

void PartialFile::Write(const void* data, size_t size) {
    WriteAt(m_size, data, size);
}

void PartialFile::CutTo(uint64_t size) {
    if (::ftruncate(m_fd, off_t(size)) != 0)
        Fail(std::strerror(errno));
    m_size = size;
}

void PartialFile::Commit() {
    const int fd = m_fd;
    // Cleared first, so that the destructor does not close the descriptor again if close fails.
    m_fd = -1;
    if (::close(fd) != 0)
        Fail(std::strerror(errno));
    // Comes after the close, which can still report a failed write; until here an older archive is
    // untouched.
    if (::rename(m_partial.c_str(), m_path.c_str()) != 0)
        Fail(std::strerror(errno));
    m_committed = true;
}

LocalTime LocalTimeOf(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr)
        return {};
    // The C library counts years from 1900 and months from 0, so 70 and 0 become 1970 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace qw::checker
