// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the folder lists (FolderLists.h) ask of the system: a folder's visible entries, and the
// shape of its absolute paths.
//
// Hidden alike on both systems, so that a magazine lists the same wherever it is read: "." and
// "..", and every name beginning with a dot (Linux's hidden files, also inside a magazine
// unpacked on Windows). On Windows also whatever carries the hidden or the system mark.
#include <string>
#include <string_view>
#include <vector>

namespace qw {

struct FolderEntry {
    std::string name; // UTF-8 on Windows; the bytes the file system holds on Linux
    bool folder = false;
};

// The visible entries of `folder` in the order the system reads them: a folder is a directory
// or a link to one. Empty when the folder cannot be read.
std::vector<FolderEntry> ReadFolderEntries(const std::string& folder);

// The current directory, absolute; the root when it is gone.
std::string CurrentDirectory();

// How many leading characters of `path` name its root ("/" on Linux; "C:/", "C:\" or
// "\\server\share\" on Windows), 0 for a relative path.
size_t RootLength(std::string_view path);

// Whether `c` separates the parts of a path ("/"; on Windows "\" too).
bool IsPathSeparator(char c);

} // namespace qw
