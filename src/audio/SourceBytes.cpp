/*
 * Loads a byte range from a file or from memory into a vector the caller owns, or throws. For a
 * file, the range is checked against the size and the limit before memory is allocated, and the
 * descriptor is closed on each way out, exceptions included.
 */
#include "audio/SourceBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qw::audio {

namespace {

// Owns the descriptor; copying is ruled out because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void Fail(const std::string& why, const std::string& path) {
    throw std::runtime_error(why + ": " + path);
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t offsetBytes,
                                   uint64_t lengthBytes) {
    // Non-blocking open so that a named pipe cannot stall the caller; regular files ignore it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        Fail(std::strerror(errno), path);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        Fail("not a regular file", path);
    uint64_t size = uint64_t(st.st_size);
    // Must come before the subtraction, which would wrap to a huge value for an offset past the
    // end.
    if (offsetBytes > size)
        Fail("offset past the end", path);
    uint64_t available = size - offsetBytes;
    uint64_t wanted = lengthBytes == 0 ? available : lengthBytes;
    // Compared with what is left rather than adding offset and length, a sum that could overflow.
    if (wanted > available)
        Fail("range past the end", path);
    if (wanted == 0)
        Fail("empty", path);
    if (wanted > kMaxSourceBytes)
        Fail("too large", path);

    std::vector<uint8_t> bytes(wanted);
    uint64_t done = 0;
    while (done < wanted) {
        // A read may return fewer bytes than asked, so each round goes on from what is already
        // there.
        ssize_t got =
            ::pread(fd.Get(), bytes.data() + done, wanted - done, off_t(offsetBytes + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            Fail("read failed", path); // also a file that shrank while being read
        done += uint64_t(got);
    }
    return bytes;
}

// A length of 0 cannot mean "to the end" here, as a bare pointer carries no size; the caller must
// make sure the whole range is readable.
std::vector<uint8_t> CopyMemoryBytes(const void* data, uint64_t offsetBytes, uint64_t lengthBytes) {
    if (data == nullptr || lengthBytes == 0)
        throw std::runtime_error("no data");
    if (lengthBytes > kMaxSourceBytes)
        throw std::runtime_error("too large");
    const auto* begin = static_cast<const uint8_t*>(data) + offsetBytes;
    return std::vector<uint8_t>(begin, begin + lengthBytes);
}

} // namespace qw::audio
