// SPDX-License-Identifier: GPL-2.0-or-later
// The playlist: every file of every category of the music section, scanned once at start-up.
#include "app/Form1.h"
#include "state/MagazineState.h"

namespace qw {

void TForm1::ScanMusicLibrary() {
    MagazineState& m = Magazine;
    m.MusicItems.clear();
    m.MusicCount = 0;
    DirectoryListBox1.SetDirectory(ProgramFolder() + "MAG/MUSIC/");
    // DirectoryListBox1 is not set again inside the loop, so its range of categories holds.
    const std::vector<std::string>& folders = DirectoryListBox1.Items();
    for (size_t n = size_t(DirectoryListBox1.ItemIndex() + 1); n < folders.size(); ++n) {
        const std::string& category = folders[n];
        DirectoryListBox2.SetDirectory(DirectoryListBox1.Directory() + "/" + category + "/");
        FileListBox1.ApplyFilePath(DirectoryListBox2.Directory());
        for (const std::string& file : FileListBox1.Items())
            m.AppendMusicItem({category, FileListBox1.Directory() + "/" + file});
    }
}

} // namespace qw
