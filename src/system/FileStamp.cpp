// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileStamp.h"

namespace qw {

// Follows symlinks, so the stamp describes the target file; a dangling link therefore gives
// nullopt.
std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

} // namespace qw
