// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The music section's files, category by category, as the playlist scan reads them.
#include "system/FolderLists.h"

#include <functional>
#include <string>

namespace qw {

// Reads the categories of MAG/MUSIC/ into `categories`, each category in turn into `category`
// and its files into `files`, and calls `add` with each file's category and path, in playlist
// order. The lists are left as the last category left them.
void ListMusicLibrary(
    TDirectoryListBox& categories, TDirectoryListBox& category, TFileListBox& files,
    const std::function<void(const std::string& category, std::string path)>& add);

} // namespace qw
