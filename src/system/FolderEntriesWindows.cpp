// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FolderEntries.h"

#include "system/WideText.h"

#include <windows.h>

namespace qw {

std::vector<FolderEntry> ReadFolderEntries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::wstring pattern = Utf16(folder);
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    // The basic information only: the short 8.3 names are never needed.
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        if (found.cFileName[0] == L'.') // a dot-name, and "." and ".." with them
            continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        // A junction or a link to a folder carries the directory mark as well.
        entries.push_back(
            {Utf8(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

std::string CurrentDirectory() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(length, L'\0');
    const DWORD got = GetCurrentDirectoryW(length, path.data());
    if (got == 0 || got >= length)
        return "C:\\";
    path.resize(got);
    return Utf8(path);
}

bool IsPathSeparator(char c) {
    return c == '/' || c == '\\';
}

size_t RootLength(std::string_view path) {
    // "C:\" (or "C:/")
    if (path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2]))
        return 3;
    // "\\server\share\": the share belongs to the root, as nothing above it can be listed.
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        size_t at = 2, parts = 0;
        while (at < path.size() && parts < 2) {
            while (at < path.size() && !IsPathSeparator(path[at]))
                ++at;
            ++parts;
            if (at < path.size())
                ++at;
        }
        return at;
    }
    return 0;
}

} // namespace qw
