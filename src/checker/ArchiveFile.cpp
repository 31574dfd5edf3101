// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ArchiveFile.h"

#include "system/Exception.h"
#include "system/FileReading.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace qw::checker {

// Opens a file for packing, fixes its size at that moment, and later hands its bytes on in pieces
// of at most 256 KiB, held to that size. Read counts its own offset from zero, so a second call
// starts over.
SourceFile::SourceFile(std::string path) : m_path(std::move(path)) {
    m_fd = files::OpenForReading(m_path);
    if (m_fd < 0)
        throw Exception("Cannot read " + m_path + ": " + std::strerror(errno));
    const int64_t size = files::RegularFileSize(m_fd);
    if (size < 0)
        throw Exception("Cannot read " + m_path + ": not a plain file");
    m_size = uint64_t(size);
}

SourceFile::~SourceFile() {
    if (m_fd >= 0)
        files::Close(m_fd);
}

void SourceFile::Read(const std::function<void(const unsigned char*, size_t)>& sink) {
    std::vector<unsigned char> buffer(1 << 18);
    uint64_t copied = 0;
    for (;;) {
        const int64_t n = files::ReadAt(m_fd, buffer.data(), buffer.size(), copied);
        if (n < 0)
            throw Exception("Cannot read " + m_path + ": " + std::strerror(errno));
        if (n == 0)
            break;
        // Tested before the piece is handed on, so the sink never gets more than m_size bytes: at
        // size 10 with 8 copied, a piece of 3 throws.
        if (copied + uint64_t(n) > m_size)
            throw Exception("Cannot read " + m_path + ": it grew while it was being packed");
        sink(buffer.data(), size_t(n));
        copied += uint64_t(n);
    }
    // A shortfall shows only at the end, when the sink already has the shorter data.
    if (copied != m_size)
        throw Exception("Cannot read " + m_path + ": it shrank while it was being packed");
}

} // namespace qw::checker
