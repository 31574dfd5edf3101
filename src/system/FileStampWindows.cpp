// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileStamp.h"

#include "system/WideText.h"

#include <windows.h>

namespace qw {

namespace {

int64_t Nanoseconds(const FILETIME& t) {
    return int64_t((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}

} // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    // Opened for no access at all, shared every way: only the entry's facts are read.
    HANDLE file =
        CreateFileW(Utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    return FileStamp{info.dwVolumeSerialNumber,
                     (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     int64_t((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
                     Nanoseconds(info.ftLastWriteTime), Nanoseconds(info.ftCreationTime),
                     // No change time of the system's own here: a reader compares the content.
                     false};
}

} // namespace qw
