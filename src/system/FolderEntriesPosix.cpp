// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace qw {

namespace {

// d_type answers for nearly every entry; only symlinks and file systems that leave the type
// unknown need a stat, which follows the link as listing a folder does.
bool IsFolder(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info;
    return fstatat(folderFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::vector<FolderEntry> ReadFolderEntries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return entries;
    const int folderFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') // hidden, and "." and ".." with them
            continue;
        entries.push_back({entry->d_name, IsFolder(folderFd, *entry)});
    }
    return entries;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/"; // the current directory is gone: nothing better to anchor to
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

size_t RootLength(std::string_view path) {
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

bool IsPathSeparator(char c) {
    return c == '/';
}

} // namespace qw
