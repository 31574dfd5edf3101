// SPDX-License-Identifier: GPL-2.0-or-later
// When a file's stamp is sure to change with any later change of the file: only where the file
// system keeps a change time of its own, and only once the last change lies before the clock's
// present tick.
#include "system/FileStamp.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qw {
namespace {

TEST(FileStamp, TellsEveryChangeOnlyWithAChangeTimeOfItsOwnFromAnEarlierTick) {
    constexpr int64_t kSecond = 1'000'000'000;
    constexpr int64_t now = 1'700'000'000 * kSecond + 500'000'000;
    // statfs's f_type of each (linux/magic.h).
    constexpr uint64_t ext4 = 0xEF53, tmpfs = 0x01021994, fat = 0x4D44, nfs = 0x6969;
    struct Case {
        const char* what;
        uint64_t fileSystem;
        int64_t changed;
        bool tells;
    } cases[] = {
        {"ext4, changed a tick ago", ext4, now - 4'000'000, true},
        {"ext4, changed in this tick", ext4, now, false},
        {"ext4, changed by a finer clock after the tick began", ext4, now + 1, false},
        {"whole seconds, changed in this second", ext4, now - now % kSecond, false},
        {"whole seconds, changed the second before", ext4, now - now % kSecond - kSecond, true},
        {"tmpfs, changed long ago", tmpfs, now - 3600 * kSecond + 7, true},
        {"FAT: the change time is the modification time", fat, now - 3600 * kSecond, false},
        {"NFS: another machine's clock", nfs, now - 3600 * kSecond + 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TellsEveryChange(c.changed, c.fileSystem, now), c.tells);
    }
}

} // namespace
} // namespace qw
