// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FolderLists.h"

#include "system/Collation.h"

#include "system/FolderEntries.h"

#include <string_view>

namespace qw {

namespace {

enum class EntryKind { Folder, File };

// The parts of a path after its root, between its separators, with "." and ".." resolved by
// name.
std::vector<std::string_view> PathParts(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = RootLength(path);
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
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

// The root of an absolute path, its separators written "/".
std::string RootOf(std::string_view absolute) {
    std::string root(absolute.substr(0, RootLength(absolute)));
    for (char& c : root)
        if (IsPathSeparator(c))
            c = '/';
    return root;
}

std::string NormaliseFolder(const std::string& path) {
    const std::string absolute = RootLength(path) > 0 ? path : CurrentDirectory() + "/" + path;
    std::string normalised = RootOf(absolute);
    for (std::string_view part : PathParts(absolute)) {
        if (normalised.back() != '/')
            normalised += '/';
        normalised += part;
    }
    return normalised;
}

// The visible entries of one folder of the given kind, sorted; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder, EntryKind kind) {
    std::vector<std::string> names;
    for (FolderEntry& entry : ReadFolderEntries(folder))
        if (entry.folder == (kind == EntryKind::Folder))
            names.push_back(std::move(entry.name));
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
    m_items.push_back(RootOf(m_directory));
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
