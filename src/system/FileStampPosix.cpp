// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileStamp.h"

#include <sys/stat.h>

namespace qw {

namespace {

int64_t Nanoseconds(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                     Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

} // namespace qw
