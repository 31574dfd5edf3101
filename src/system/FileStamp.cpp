// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileStamp.h"

#include <algorithm>
#include <array>

namespace qw {

namespace {

// Local Linux file systems whose change time the kernel keeps from its own clock (the magic
// numbers of linux/magic.h).
constexpr std::array<uint64_t, 9> kOwnChangeTime = {
    0xEF53,     // ext2, ext3, ext4
    0x58465342, // XFS
    0x9123683E, // Btrfs
    0x01021994, // tmpfs
    0x858458F6, // ramfs
    0xF2F52010, // F2FS
    0x794C7630, // overlayfs
    0x2FC12FC1, // ZFS
    0xCA451A4E, // bcachefs
};

constexpr int64_t kSecondNs = 1'000'000'000;

} // namespace

bool TellsEveryChange(int64_t changedNs, uint64_t fileSystemType, int64_t nowNs) {
    if (std::find(kOwnChangeTime.begin(), kOwnChangeTime.end(), fileSystemType) ==
        kOwnChangeTime.end())
        return false;
    // Whole seconds kept (older ext3 inodes): the tick is the second.
    const int64_t tick = changedNs % kSecondNs == 0 ? nowNs - nowNs % kSecondNs : nowNs;
    return changedNs < tick;
}

} // namespace qw
