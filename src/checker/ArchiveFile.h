// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files an archive writer touches, so that the writers themselves hold only their formats:
// the archive being written, which gets its name only once it is whole, and each file read
// into it. The archive being written has one file per system (ArchiveFilePosix.cpp,
// ArchiveFileWindows.cpp); the files read go through the system layer's own reading.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qw::checker {

// The archive being written: a temporary file beside `path`, renamed to it by Commit(). Until
// then the destructor removes it, so a failed or interrupted run leaves no half archive. Every
// failure throws qw::Exception "Cannot write PATH: why".
class PartialFile {
public:
    explicit PartialFile(std::string path);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Appends at the end.
    void Write(const void* data, size_t size);
    // Overwrites bytes written before (a header whose sizes are known only after its data).
    void WriteAt(uint64_t offset, const void* data, size_t size);
    // Drops everything from `size` on; the next Write appends there.
    void CutTo(uint64_t size);
    // The bytes written so far: where the next Write lands.
    uint64_t Size() const { return m_size; }
    // Closes the file and gives it its name.
    void Commit();
    // The temporary file, so that a folder walk can leave it out.
    const std::string& Partial() const { return m_partial; }
    [[noreturn]] void Fail(const std::string& why) const;

private:
    std::string m_path;
    std::string m_partial;
    int m_fd = -1;
    uint64_t m_size = 0;
    bool m_committed = false;
};

// A file packed into an archive, read whole in pieces. Every failure throws qw::Exception
// "Cannot read PATH: why".
class SourceFile {
public:
    explicit SourceFile(std::string path);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Its size when opened.
    uint64_t Size() const { return m_size; }
    // Hands `sink` the whole file from its start, piece by piece; throws when it turns out
    // longer or shorter than Size() (changed while being packed). May be called again.
    void Read(const std::function<void(const unsigned char* data, size_t size)>& sink);

private:
    std::string m_path;
    int m_fd = -1;
    uint64_t m_size = 0;
};

// A time in seconds since 1970 as the local calendar and clock read it.
struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
LocalTime LocalTimeOf(int64_t seconds);

} // namespace qw::checker
