// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What tells a file read ahead of its use from one that was replaced or rewritten since.
#include <cstdint>
#include <optional>
#include <string>

namespace qw {

struct FileStamp {
    uint64_t device = 0; // the file system (volume)
    uint64_t inode = 0;  // the file within it
    int64_t size = 0;
    int64_t modifiedNs = 0; // the contents' last change, in the system's own epoch
    int64_t changedNs = 0;  // the entry's last change (rename, links, rights); where the system
                            // keeps no such time, the creation time

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file's stamp now; nullopt when it cannot be read.
std::optional<FileStamp> StampOf(const std::string& path);

} // namespace qw
