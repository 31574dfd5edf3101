// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What tells a file read ahead of its use from one that was replaced or rewritten since.
#include <optional>
#include <string>
#include <sys/stat.h>

namespace qw {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The file's stamp now; nullopt when it cannot be read.
std::optional<FileStamp> StampOf(const std::string& path);

} // namespace qw
