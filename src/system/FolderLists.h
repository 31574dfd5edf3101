// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two folder lists the magazine browses its content with: the sub-folders of a folder and
// the files of a folder, both sorted by CompareNames (names that compare equal in byte order).
// Every file is listed; of sub-folders whose names differ only in letter case (FoldCase) one is
// listed, the first by byte order.
//
// Folder strings are normalised: absolute (a relative path is taken from the current
// directory), "." and ".." resolved by name, repeated "/" folded, no trailing "/" except for
// the root itself ("/"; on Windows "C:/", every "\" written "/"). Symlinks are not resolved, so
// a path reads back as it was set.
//
// A folder that does not exist or cannot be read lists nothing; no exception is raised and
// nothing is reported. Only one level is ever read, so a folder linked to its own parent
// cannot make a loop. The process's current directory is never changed. Hidden entries
// (FolderEntries.h: names beginning with "."; on Windows also the hidden and system marks) are
// never listed.
#include <string>
#include <vector>

namespace qw {

// The sorted sub-folder list of a folder, with the chain of folders leading to it.
class TDirectoryListBox {
public:
    // Enters path (with or without a trailing "/") and lists its sub-folders: directories and
    // symlinks to directories.
    void SetDirectory(const std::string& path);

    // The normalised folder last set; "" before the first SetDirectory.
    const std::string& Directory() const { return m_directory; }

    // The chain of folders (the root, each intermediate folder name, the folder's own name), then
    // the folder's sub-folders. Owned by the list; valid until the next SetDirectory.
    const std::vector<std::string>& Items() const { return m_items; }

    // Index in Items() of the folder's own entry; the sub-folders are the items after it.
    // -1 before the first SetDirectory.
    int ItemIndex() const { return m_itemIndex; }

private:
    std::string m_directory;
    std::vector<std::string> m_items;
    int m_itemIndex = -1;
};

// The sorted file list of a folder.
class TFileListBox {
public:
    // Lists the files of folder: every entry that is not a directory, whatever its extension
    // (a symlink to a file and a broken symlink count as files).
    void ApplyFilePath(const std::string& folder);

    // The normalised folder last applied; "" before the first ApplyFilePath.
    const std::string& Directory() const { return m_directory; }

    // Bare file names, no folder part. Owned by the list; valid until the next ApplyFilePath.
    const std::vector<std::string>& Items() const { return m_items; }

private:
    std::string m_directory;
    std::vector<std::string> m_items;
};

} // namespace qw
