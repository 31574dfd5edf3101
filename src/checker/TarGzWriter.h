// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A gzip-compressed tar archive in the POSIX (pax) form, which every desktop's tar unpacks:
// ustar headers, with a pax extended header before an entry whose path or size does not fit
// one. Entries belong to user and group 0 with no names, as in an archive made for others;
// folders and programs are rwxr-xr-x, other files rw-r--r--.
#include "checker/ArchiveFile.h"
#include "checker/ArchiveWriter.h"

#include <zlib.h>

#include <vector>

namespace qw::checker {

class TarGzWriter final : public ArchiveWriter {
public:
    // Starts writing beside `path`, in a temporary file of that folder. Throws qw::Exception
    // when the file cannot be made.
    explicit TarGzWriter(std::string path);
    ~TarGzWriter() override;
    TarGzWriter(const TarGzWriter&) = delete;
    TarGzWriter& operator=(const TarGzWriter&) = delete;

    void AddFolder(const std::string& name, int64_t mtime) override;
    void AddFile(const std::string& name, const std::string& source, bool executable,
                 int64_t mtime) override;
    void Finish() override;
    const std::string& PartialPath() const override { return m_file.Partial(); }

private:
    void Header(const std::string& name, char type, uint64_t size, unsigned mode, int64_t mtime);
    void Pad(uint64_t size);
    void Write(const void* data, size_t size);
    void Deflate(int flush);

    PartialFile m_file;
    z_stream m_zlib{};
    bool m_zlibReady = false;
    std::vector<unsigned char> m_out;
};

} // namespace qw::checker
