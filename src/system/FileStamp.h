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
    // Whether any later write, rename over or change of the file is sure to change this stamp
    // (see TellsEveryChange); not compared. Where it is not, a reader who must not miss a
    // rewrite compares the content too.
    bool tellsEveryChange = false;

    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
    }
};

// The file's stamp now; nullopt when it cannot be read.
std::optional<FileStamp> StampOf(const std::string& path);

// Whether a stamp whose change time is `changedNs`, taken at `nowNs` (the coarse real-time clock
// the kernel stamps files with, read before the file's status), is sure to change with any later
// change of a file on a Linux file system of type `fileSystemType` (statfs's f_type). The
// modification time cannot tell: anyone may set it back. The change time can where the file
// system keeps one of its own that only the kernel sets, from that clock: the local Linux file
// systems do; FAT, exFAT and NTFS keep none (their change time is the modification time), and
// network file systems take it from another machine's clock. Even there, a change within the
// same tick of the clock (or the same second, where the file system keeps whole seconds) as
// the last one gets the same change time, so the last change must lie before the tick `nowNs`
// is in.
bool TellsEveryChange(int64_t changedNs, uint64_t fileSystemType, int64_t nowNs);

} // namespace qw
