// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FileTree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace qw::files {

PathInfo InfoOf(const std::string& path) {
    struct stat st {};
    PathInfo info;
    // A path that cannot be read keeps the defaults, so its kind stays Missing and errno is as
    // stat left it; a broken link ends here too.
    if (::stat(path.c_str(), &st) != 0)
        return info;
    info.kind = S_ISDIR(st.st_mode)   ? PathKind::Folder
                : S_ISREG(st.st_mode) ? PathKind::File
                                      : PathKind::Other;
    info.sizeBytes = uint64_t(st.st_size);
    info.modifiedSeconds = int64_t(st.st_mtime);
    info.executable = (st.st_mode & S_IXUSR) != 0;
    info.volume = uint64_t(st.st_dev);
    info.index = uint64_t(st.st_ino);
    return info;
}

// Each entry costs one InfoOf, which follows links: a link to a folder counts as a folder, while a
// broken link is still listed with folder false.
std::optional<std::vector<RawFolderEntry>> ReadEveryEntry(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return std::nullopt;
    std::vector<RawFolderEntry> entries;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back({name, InfoOf(folder + "/" + name).kind == PathKind::Folder, false});
    }
    std::sort(entries.begin(), entries.end(),
              [](const RawFolderEntry& a, const RawFolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool MakeFolder(const std::string& path) {
    // EEXIST also comes back when a file has the name, so the kind decides; a link to a folder
    // passes. The process's umask may take bits from 0755 here, but not from the modes chmod sets
    // in SetExecutable.
    return ::mkdir(path.c_str(), 0755) == 0 ||
           (errno == EEXIST && InfoOf(path).kind == PathKind::Folder);
}

bool SetExecutable(const std::string& path, bool executable) {
    return ::chmod(path.c_str(), executable ? 0755 : 0644) == 0;
}

bool MayRun(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> RealPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (!real)
        return std::nullopt;
    return std::string(real.get());
}

char NativeSeparator() {
    return '/';
}

std::FILE* OpenStdio(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

} // namespace qw::files
