// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FolderLists.h"

#include "system/Collation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace qw {

namespace {

enum class EntryKind { Folder, File };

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

// The parts of an absolute path between its slashes, with "." and ".." resolved by name.
std::vector<std::string_view> PathParts(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

std::string NormaliseFolder(const std::string& path) {
    const std::string absolute =
        (!path.empty() && path[0] == '/') ? path : CurrentDirectory() + "/" + path;
    std::string normalised;
    for (std::string_view part : PathParts(absolute)) {
        normalised += '/';
        normalised += part;
    }
    return normalised.empty() ? "/" : normalised;
}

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

// The visible entries of one folder of the given kind, sorted; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder, EntryKind kind) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return names;
    const int folderFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') // hidden, and "." and ".." with them
            continue;
        if (IsFolder(folderFd, *entry) == (kind == EntryKind::Folder))
            names.emplace_back(entry->d_name);
    }
    dir.reset();
    // Every file is listed. Two folders whose names differ only in letter case would be one
    // folder on a case-blind file system, and a category must name one folder: keep one of them.
    if (kind == EntryKind::Folder)
        DropCaseVariants(names);
    SortNames(names);
    return names;
}

} // namespace

void TDirectoryListBox::SetDirectory(const std::string& path) {
    m_directory = NormaliseFolder(path);
    m_items.clear();
    m_items.emplace_back("/");
    for (std::string_view part : PathParts(m_directory))
        m_items.emplace_back(part);
    m_itemIndex = static_cast<int>(m_items.size()) - 1;
    std::vector<std::string> subFolders = ListFolder(m_directory, EntryKind::Folder);
    m_items.insert(m_items.end(), std::make_move_iterator(subFolders.begin()),
                   std::make_move_iterator(subFolders.end()));
}

void TFileListBox::ApplyFilePath(const std::string& folder) {
    m_directory = NormaliseFolder(folder);
    m_items = ListFolder(m_directory, EntryKind::File);
}

} // namespace qw
