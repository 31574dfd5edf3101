// SPDX-License-Identifier: GPL-2.0-or-later
// The playlist: every file of every category of the music section, scanned once at start-up.
#include "navigation/MusicLibrary.h"

#include "app/Form1.h"
#include "state/MagazineState.h"

namespace qw {

void ListMusicLibrary(
    TDirectoryListBox& categories, TDirectoryListBox& category, TFileListBox& files,
    const std::function<void(const std::string& category, std::string path)>& add) {
    categories.SetDirectory(ProgramFolder() + "MAG/MUSIC/");
    // `categories` is not set again inside the loop, so its range of categories holds.
    const std::vector<std::string>& folders = categories.Items();
    for (size_t n = size_t(categories.ItemIndex() + 1); n < folders.size(); ++n) {
        const std::string& name = folders[n];
        category.SetDirectory(categories.Directory() + "/" + name + "/");
        files.ApplyFilePath(category.Directory());
        for (const std::string& file : files.Items())
            add(name, files.Directory() + "/" + file);
    }
}

void TForm1::ScanMusicLibrary() {
    MagazineState& m = Magazine;
    m.MusicItems.clear();
    m.MusicCount = 0;
    ListMusicLibrary(DirectoryListBox1, DirectoryListBox2, FileListBox1,
                     [&](const std::string& category, std::string path) {
                         m.AppendMusicItem({category, std::move(path)});
                     });
}

} // namespace qw
