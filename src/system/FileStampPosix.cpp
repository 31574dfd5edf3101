// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileStamp.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <ctime>

namespace qw {

namespace {

int64_t Nanoseconds(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    // Read first: the clock must not be ahead of a change that comes after the status is read.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    struct statfs fileSystem {};
    const bool known = ::statfs(path.c_str(), &fileSystem) == 0;
    const int64_t changedNs = Nanoseconds(info.st_ctim);
    return FileStamp{
        uint64_t(info.st_dev),
        uint64_t(info.st_ino),
        int64_t(info.st_size),
        Nanoseconds(info.st_mtim),
        changedNs,
        known && TellsEveryChange(changedNs, uint64_t(fileSystem.f_type), Nanoseconds(now))};
}

} // namespace qw
