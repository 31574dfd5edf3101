// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileTree.h"

#include "system/WideText.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace qw::files {

namespace {

// errno for the system's last error, so that messages read as on Linux.
void SetErrnoFromLastError() {
    // MakeFolder depends on both "exists" errors becoming EEXIST. Codes without a case of their
    // own read as a general input/output error.
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_DIRECTORY:
        errno = ENOTDIR;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_WRITE_PROTECT:
        errno = EROFS;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    default:
        errno = EIO;
    }
}

int64_t UnixSeconds(const FILETIME& t) {
    const uint64_t ticks = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; // 100 ns, 1601
    // The subtrahend is the seconds from 1601 to 1970: 116444736000000000 ticks make 11644473600
    // seconds and so give 0. The cast to signed comes before the subtraction, so that earlier
    // dates turn negative instead of wrapping.
    return int64_t(ticks / 10000000u) - 11644473600;
}

// Only ASCII letters are lowered, so the locale has no say: "SETUP.EXE" passes, "setup.ex" does
// not. The length test keeps size() - 4 from wrapping on shorter paths.
bool EndsInExe(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return end == ".exe";
}

// Opened for no access at all and shared every way, links followed: only the facts are read.
HANDLE OpenForFacts(const std::string& path) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened. Failure gives
    // INVALID_HANDLE_VALUE, not null, and a handle that did open is the caller's to close.
    return CreateFileW(Utf16(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

PathInfo InfoOf(const std::string& path) {
    PathInfo info;
    const HANDLE file = OpenForFacts(path);
    if (file == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return info;
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    const bool read = GetFileInformationByHandle(file, &facts);
    // Asked while the handle is still open; it tells files on disk from devices and pipes, which
    // become Other.
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    if (!read) {
        SetErrnoFromLastError();
        return info;
    }
    // The directory mark is tested first, since the file type alone does not tell a folder from a
    // file.
    info.kind = (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder
                : type == FILE_TYPE_DISK                            ? PathKind::File
                                                                    : PathKind::Other;
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32: high 1
    // and low 5 give 4294967301.
    info.sizeBytes = (uint64_t(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    info.modifiedSeconds = UnixSeconds(facts.ftLastWriteTime);
    info.executable = info.kind == PathKind::File && EndsInExe(path);
    info.volume = facts.dwVolumeSerialNumber;
    info.index = (uint64_t(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
    return info;
}

std::optional<std::vector<RawFolderEntry>> ReadEveryEntry(const std::string& folder) {
    // The search takes a pattern, not a folder: "C:\mag" becomes "C:\mag\*", and "C:\" becomes
    // "C:\*" without a second separator. An empty name leaves "*", the current directory.
    std::wstring pattern = Utf16(folder);
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty folder still has "." and ".."; only an unreadable one gets here.
        SetErrnoFromLastError();
        return std::nullopt;
    }
    std::vector<RawFolderEntry> entries;
    // Opening the search already fills in the first entry, so the body runs before FindNextFileW.
    // A continue jumps to that condition and still moves on.
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const DWORD marks = found.dwFileAttributes;
        entries.push_back({Utf8(name), (marks & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (marks & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted after the conversion to UTF-8, which gives the byte order the Linux side has; UTF-16
    // units would order characters beyond U+FFFF differently.
    std::sort(entries.begin(), entries.end(),
              [](const RawFolderEntry& a, const RawFolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool MakeFolder(const std::string& path) {
    if (CreateDirectoryW(Utf16(path).c_str(), nullptr))
        return true;
    SetErrnoFromLastError();
    // InfoOf may set errno itself, so the reason for the failure is kept and put back. Where a
    // file has the name, the caller sees false with EEXIST.
    const int made = errno;
    if (made == EEXIST && InfoOf(path).kind == PathKind::Folder)
        return true;
    errno = made;
    return false;
}

bool SetExecutable(const std::string&, bool) {
    return true; // whether a file runs is said by its name
}

bool MayRun(const std::string& path) {
    return InfoOf(path).kind == PathKind::File && EndsInExe(path);
}

std::optional<std::string> RealPath(const std::string& path) {
    const HANDLE file = OpenForFacts(path);
    if (file == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    std::wstring real(MAX_PATH, L'\0');
    // On success the length leaves out the closing null; when the buffer is too small it is the
    // size needed, null included. A path of 300 characters first returns 301, the buffer grows to
    // 301, and the second call returns 300, which is below the size and so accepted.
    DWORD length = GetFinalPathNameByHandleW(file, real.data(), DWORD(real.size()), 0);
    if (length >= real.size()) {
        real.resize(length);
        length = GetFinalPathNameByHandleW(file, real.data(), DWORD(real.size()), 0);
    }
    CloseHandle(file);
    // Zero is a failed call; a length still not below the size means the path did not fit the
    // second time either.
    if (length == 0 || length >= real.size()) {
        errno = EIO;
        return std::nullopt;
    }
    // Cuts the null and the unused rest. Of the two prefixes below, the UNC one must be tested
    // first, because it also begins with the shorter one: "\\?\UNC\server\mag" loses 8 characters
    // and becomes "\\server\mag".
    real.resize(length);
    // "\\?\C:\..." and "\\?\UNC\server\share\...": the forms a person writes.
    if (real.rfind(L"\\\\?\\UNC\\", 0) == 0)
        real = L"\\\\" + real.substr(8);
    else if (real.rfind(L"\\\\?\\", 0) == 0)
        real = real.substr(4);
    return Utf8(real);
}

char NativeSeparator() {
    return '\\';
}

std::FILE* OpenStdio(const std::string& path, const char* mode) {
    // The wide call takes its mode as wide text too, and sets errno itself, so no translation of
    // the last error is needed.
    return ::_wfopen(Utf16(path).c_str(), Utf16(mode).c_str());
}

} // namespace qw::files
