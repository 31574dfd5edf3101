// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a channel's bytes come from: a range of a regular file, read as they are needed, or a
// copy of a caller's memory. Nothing reads a whole file up front, so a file's size costs nothing
// until its bytes are asked for.
#include <atomic>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace qw::audio {

// The most a memory source may hold: it is copied whole.
constexpr uint64_t kMaxMemoryBytes = 256ull * 1024 * 1024;

class ByteSource {
public:
    // `lengthBytes` bytes (0: to the end) from `offsetBytes` into the regular file at `path`; the
    // file stays open while the source lives. Throws std::runtime_error for a missing, unreadable
    // or non-regular file (a directory, a pipe), an empty range or one outside the file.
    static std::shared_ptr<const ByteSource> OpenFile(const std::string& path, uint64_t offsetBytes,
                                                      uint64_t lengthBytes);
    // A copy of `lengthBytes` bytes at `data` + `offsetBytes`. Throws for null data, a length of
    // 0 or one above kMaxMemoryBytes.
    static std::shared_ptr<const ByteSource> CopyMemory(const void* data, uint64_t offsetBytes,
                                                        uint64_t lengthBytes);

    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    uint64_t Size() const { return m_size; }
    // Asks the system not to read ahead of what is asked for. A long read of a large file then
    // keeps no more than its own request queued at the disk, so a small read by another thread
    // (the program's, opening the next track) never waits behind megabytes of read-ahead.
    void ReadNoMoreThanAsked() const noexcept;
    // Copies up to `count` bytes from `position` (0 = the range's first byte) into `out`; fewer at
    // the end of the range, 0 past it or when the file cannot be read (it shrank, say). Safe from
    // several threads at once.
    size_t ReadAt(uint64_t position, void* out, size_t count) const noexcept;

private:
    ByteSource() = default;
    int m_fd = -1;
    uint64_t m_offset = 0;
    uint64_t m_size = 0;
    std::vector<uint8_t> m_memory;
};

// A seekable, read-only stream over a source, reading ahead in blocks so that a decoder's many
// small reads cost a memory copy rather than a system call each. With `cancelled` set, every
// later read finds the end of the data, so a long load can be cut short from another thread.
class SourceStream final : public std::streambuf {
public:
    explicit SourceStream(std::shared_ptr<const ByteSource> source,
                          const std::atomic<bool>* cancelled = nullptr);
    uint64_t Size() const { return m_source->Size(); }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char_type* out, std::streamsize count) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir from,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    uint64_t Position() const { return m_bufferStart + uint64_t(gptr() - eback()); }
    void MoveTo(uint64_t position);
    bool Cancelled() const { return m_cancelled != nullptr && m_cancelled->load(); }

    std::shared_ptr<const ByteSource> m_source;
    const std::atomic<bool>* m_cancelled;
    std::vector<char> m_buffer;
    uint64_t m_bufferStart = 0; // the source position of eback()
};

} // namespace qw::audio
