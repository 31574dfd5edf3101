// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/ByteSource.h"

#include "system/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qw::audio {

namespace {

// Serves reads from an open file range or a memory copy, directly or through a buffered
// std::streambuf. ByteSource fixes its range when it is made and then reads only at explicit
// positions, so the cursor belongs to SourceStream alone: m_bufferStart plus the distance of
// gptr() from eback(). Sequential reads reach ReadAt through underflow or xsgetn, while a seek
// moves the read pointer or empties the buffer for the next read to refill.
constexpr size_t kReadAheadBytes = 64 * 1024;
constexpr size_t kDirectReadBytes = 256 * 1024;

[[noreturn]] void Fail(const std::string& why, const std::string& path) {
    throw std::runtime_error(why + ": " + path);
}

} // namespace

std::shared_ptr<const ByteSource> ByteSource::OpenFile(const std::string& path,
                                                       uint64_t offsetBytes, uint64_t lengthBytes) {
    // The source owns the descriptor from the moment it is opened, so each Fail below closes it
    // through the destructor as the exception unwinds.
    std::shared_ptr<ByteSource> source(new ByteSource);
    // A named pipe cannot stall the caller (FileReading.h).
    source->m_fd = files::OpenForReading(path);
    if (source->m_fd < 0)
        Fail(std::strerror(errno), path);
    const int64_t fileSize = files::RegularFileSize(source->m_fd);
    if (fileSize < 0)
        Fail("not a regular file", path);
    uint64_t size = uint64_t(fileSize);
    if (offsetBytes > size)
        Fail("offset past the end", path);
    // With the offset checked first this cannot wrap, and comparing lengths avoids an overflowing
    // offset + length. In a 1000-byte file, offset 200 with length 0 gives 800 bytes, and length
    // 900 is refused.
    uint64_t available = size - offsetBytes;
    uint64_t wanted = lengthBytes == 0 ? available : lengthBytes;
    if (wanted > available)
        Fail("range past the end", path);
    // Reached only with length 0 and an offset exactly at the file's end, an empty file included.
    if (wanted == 0)
        Fail("empty", path);
    source->m_offset = offsetBytes;
    source->m_size = wanted;
    return source;
}

std::shared_ptr<const ByteSource> ByteSource::CopyMemory(const void* data, uint64_t offsetBytes,
                                                         uint64_t lengthBytes) {
    if (data == nullptr || lengthBytes == 0)
        throw std::runtime_error("no data");
    if (lengthBytes > kMaxMemoryBytes)
        throw std::runtime_error("too large");
    // m_fd stays -1, which is how ReadAt knows to copy from memory. The caller must have
    // offsetBytes + lengthBytes readable bytes at `data`.
    std::shared_ptr<ByteSource> source(new ByteSource);
    const auto* begin = static_cast<const uint8_t*>(data) + offsetBytes;
    source->m_memory.assign(begin, begin + lengthBytes);
    source->m_size = lengthBytes;
    return source;
}

ByteSource::~ByteSource() {
    if (m_fd >= 0)
        files::Close(m_fd);
}

void ByteSource::ReadNoMoreThanAsked() const noexcept {
    if (m_fd >= 0)
        files::ReadNoMoreThanAsked(m_fd, m_offset, m_size);
}

size_t ByteSource::ReadAt(uint64_t position, void* out, size_t count) const noexcept {
    if (position >= m_size)
        return 0;
    // Cuts the request to the range: at position 90 of 100 bytes, a count of 64 becomes 10.
    count = size_t(std::min<uint64_t>(count, m_size - position));
    if (m_fd < 0) {
        std::memcpy(out, m_memory.data() + position, count);
        return count;
    }
    // One read may return less than was asked, so it repeats until the count is met.
    size_t done = 0;
    while (done < count) {
        const int64_t got = files::ReadAt(m_fd, static_cast<char*>(out) + done, count - done,
                                          m_offset + position + done);
        if (got <= 0)
            break; // an error, or a file that shrank since it was opened
        done += size_t(got);
    }
    return done;
}

SourceStream::SourceStream(std::shared_ptr<const ByteSource> source,
                           const std::atomic<bool>* cancelled)
    : m_source(std::move(source)), m_cancelled(cancelled), m_buffer(kReadAheadBytes) {
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
}

// Reads nothing: with all three pointers equal, Position() is exactly `position` and the next read
// has to refill.
void SourceStream::MoveTo(uint64_t position) {
    m_bufferStart = position;
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
}

SourceStream::int_type SourceStream::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (Cancelled())
        return traits_type::eof();
    // Taken before setg replaces the pointers it is computed from.
    uint64_t position = Position();
    size_t got = m_source->ReadAt(position, m_buffer.data(), m_buffer.size());
    m_bufferStart = position;
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
    return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::streamsize SourceStream::xsgetn(char_type* out, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        std::streamsize buffered = egptr() - gptr();
        if (buffered > 0) {
            std::streamsize n = std::min(buffered, count - done);
            std::memcpy(out + done, gptr(), size_t(n));
            gbump(int(n));
            done += n;
            continue;
        }
        if (Cancelled())
            break;
        std::streamsize left = count - done;
        // A 300 KiB read on an empty buffer takes 256 KiB directly; the remaining 44 KiB go
        // through a 64 KiB refill, leaving up to 20 KiB for the next read.
        if (size_t(left) < m_buffer.size()) {
            if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                break;
            continue;
        }
        // A large read goes straight to its destination, a piece at a time so that a
        // cancellation is seen soon.
        size_t piece = std::min<size_t>(size_t(left), kDirectReadBytes);
        uint64_t position = Position();
        size_t got = m_source->ReadAt(position, out + done, piece);
        // Direct bytes bypass the buffer, so the cursor must be moved past them by hand.
        MoveTo(position + got);
        done += std::streamsize(got);
        if (got < piece)
            break;
    }
    return done;
}

std::streamsize SourceStream::showmanyc() {
    uint64_t position = Position();
    return position < Size() ? std::streamsize(Size() - position) : -1;
}

SourceStream::pos_type SourceStream::seekoff(off_type offset, std::ios_base::seekdir from,
                                             std::ios_base::openmode which) {
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    int64_t base = from == std::ios_base::beg   ? 0
                   : from == std::ios_base::cur ? int64_t(Position())
                                                : int64_t(Size());
    int64_t target = base + int64_t(offset);
    // A target equal to Size() is allowed, and the next read there finds the end. A refused seek
    // leaves the position as it was.
    if (target < 0 || uint64_t(target) > Size())
        return pos_type(off_type(-1));
    // Within what is buffered, only the read pointer moves.
    uint64_t bufferEnd = m_bufferStart + uint64_t(egptr() - eback());
    // With 65536 bytes buffered from 65536, target 70000 puts the pointer 4464 bytes in. The
    // buffer's end counts as inside, since underflow then refills from there.
    if (uint64_t(target) >= m_bufferStart && uint64_t(target) <= bufferEnd)
        setg(eback(), eback() + (uint64_t(target) - m_bufferStart), egptr());
    else
        MoveTo(uint64_t(target));
    return pos_type(off_type(target));
}

SourceStream::pos_type SourceStream::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

} // namespace qw::audio
