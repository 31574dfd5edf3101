// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A zip archive, as Windows' own Explorer and every unzip open it: each file deflated, or
// stored where deflating does not make it smaller (pictures and MP3s are compressed already);
// names in UTF-8 (flag bit 11); made on Unix, so that the permissions travel in the external
// attributes and unzip on Linux keeps the programs runnable (rwxr-xr-x; other files and
// folders as the tar archive has them); modification times as local DOS times, and exactly in
// an extended timestamp field. Zip64 records where a size or an offset reaches 4 GiB or the
// entries reach 65535.
#include "checker/ArchiveFile.h"
#include "checker/ArchiveWriter.h"

#include <vector>

namespace qw::checker {

// Where the classic zip fields end: a size or offset at or above `largest`, or an entry count
// at or above `mostEntries`, is written in Zip64 records. Smaller limits let a test see those
// records without writing gigabytes.
struct ZipLimits {
    uint64_t largest = 0xFFFFFFFF;
    uint64_t mostEntries = 0xFFFF;
};

class ZipWriter final : public ArchiveWriter {
public:
    // Starts writing beside `path`, in a temporary file of that folder. Throws qw::Exception
    // when the file cannot be made.
    explicit ZipWriter(std::string path, ZipLimits limits = {});
    ~ZipWriter() override = default;

    void AddFolder(const std::string& name, int64_t mtime) override;
    void AddFile(const std::string& name, const std::string& source, bool executable,
                 int64_t mtime) override;
    void Finish() override;
    const std::string& PartialPath() const override { return m_file.Partial(); }

private:
    struct Entry {
        std::string name;
        uint16_t method = 0;
        uint32_t crc = 0;
        uint64_t compressed = 0;
        uint64_t size = 0;
        uint64_t offset = 0;
        uint32_t dosTime = 0;
        uint32_t mtime = 0;
        uint32_t attributes = 0;
    };

    std::vector<unsigned char> LocalHeader(const Entry& entry) const;
    void CheckName(const std::string& name) const;
    // Deflates the file into the archive; false, with nothing written, when that is no
    // smaller than the file.
    bool Deflate(SourceFile& file, Entry& entry);

    PartialFile m_file;
    ZipLimits m_limits;
    std::vector<Entry> m_entries;
};

} // namespace qw::checker
