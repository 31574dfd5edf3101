// SPDX-License-Identifier: GPL-2.0-or-later
// A hostile magazine browsed as a reader would: every category of every section opened with
// the pointer, every file pressed in the file list (or stepped to with the arrow keys), and
// each failure shown as its own message, with the program alive and its playlist intact.
#include "support/HostileMagazine.h"
#include "support/MagazineFixture.h"
#include "support/ModuleFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace qw;
using namespace qw::testing;

namespace {

struct Section {
    const char* folder;
    int wordX;
};
constexpr Section kAscii{"ASCII", kAsciiWord};
constexpr Section kMusic{"MUSIC", kMusicWord};
constexpr Section kHires{"HIRES", kHiresWord};

std::string CorpusIfPresent() {
    std::error_code ec;
    return std::filesystem::is_directory(QW_CORPUS_DIR, ec) ? std::string(QW_CORPUS_DIR) : "";
}

class HostileMagazineTest : public MagazineFixture {
protected:
    void Build(int manyFiles) {
        HostileOptions options;
        options.manyFiles = manyFiles;
        options.corpusDir = CorpusIfPresent();
        magazine = WriteHostileMagazine(dir, options);
        for (const std::string& part : magazine.skipped)
            std::printf("[ note     ] left out of the hostile magazine: %s\n", part.c_str());
        Start();
        // A random first track among broken files starts silently: no message at start-up.
        ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
        playlist = State().MusicItems;
        ASSERT_EQ(State().MusicCount, int(playlist.size()));
    }

    // Closes every open message box and returns their texts, innermost last.
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> texts;
        for (int i = 0; i < 10 && session.TopDialog(); ++i) {
            texts.insert(texts.begin(), session.TopDialogText());
            session.CloseDialog();
        }
        EXPECT_EQ(session.TopDialog(), nullptr) << "a message box will not close";
        return texts;
    }

    // The section's categories as its menu lists them.
    std::vector<std::string> Categories() {
        const auto& items = Form().DirectoryListBox1.Items();
        return {items.begin() + Form().DirectoryListBox1.ItemIndex() + 1, items.end()};
    }

    // Grabs the list thumb and lets one Timer4 tick place its top at `top`.
    void DragThumbTo(int top) {
        hp.MoveMouse(kThumbX, Form().Image24->Top() + 5);
        hp.Press();
        hp.MoveMouse(kThumbX, top + 5);
        hp.Advance(10);
        hp.Release();
    }

    const std::string& Expected(const Section& section, const std::string& name) {
        const auto& table = magazine.expected[section.folder];
        auto it = table.find(name);
        return it == table.end() ? kMayFail : it->second;
    }

    // What a press on file `f` of the open category should have done.
    void CheckOpened(const Section& section, const std::string& category, int f,
                     const std::vector<std::string>& messages) {
        const std::string name = Form().FileListBox1.Items()[size_t(f)];
        SCOPED_TRACE(std::string(section.folder) + "/" + category + "/" + name);
        ASSERT_FALSE(hp.Finished());
        EXPECT_LE(messages.size(), 1u);
        for (const std::string& text : messages)
            EXPECT_TRUE(IsKnownFailureMessage(text)) << text;
        EXPECT_EQ(State().MusicItems, playlist);
        EXPECT_EQ(State().MusicCount, int(playlist.size()));
        if (section.folder == kMusic.folder) {
            // Music never complains: a file that cannot be played is passed over.
            EXPECT_TRUE(messages.empty()) << messages.front();
            const std::string path = Form().DirectoryListBox2.Directory() + "/" + name;
            ASSERT_GE(State().CurrentTrack, 0);
            ASSERT_LT(State().CurrentTrack, State().MusicCount);
            EXPECT_EQ(State().MusicItems[size_t(State().CurrentTrack)].Path, path);
            EXPECT_EQ(State().SelectedFile, f);
            ++opened;
            return;
        }
        const std::string& want = Expected(section, name);
        if (want == kAnyFailure) {
            EXPECT_EQ(messages.size(), 1u);
        } else if (want != kMayFail) {
            EXPECT_EQ(messages,
                      want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want});
        }
        if (messages.empty()) {
            // Only a page is opened in ASCII, and only names ending in "png".
            if (section.folder == kHires.folder || name.ends_with("png"))
                ++opened;
            EXPECT_EQ(State().SelectedFile, f);
        } else {
            ++failed;
        }
    }

    // Presses every name of the open category once, scrolling the list with its thumb; of a
    // category too long for that, the first and the last twelve.
    void VisitFiles(const Section& section, const std::string& category) {
        const int n = int(Form().FileListBox1.Items().size());
        std::vector<bool> seen(size_t(n), false);
        auto pressShown = [&] {
            const std::string& caption = Form().Label2->Caption();
            int breaks = 0;
            for (size_t at = caption.find("\r\n"); at != std::string::npos;
                 at = caption.find("\r\n", at + 2))
                ++breaks;
            EXPECT_LT(breaks, kListLines) << "a name added lines to the list";
            const int top = State().ListTop;
            for (int line = 0; line < kListLines && top + line < n; ++line) {
                if (seen[size_t(top + line)])
                    continue;
                seen[size_t(top + line)] = true;
                PressLine(line);
                CheckOpened(section, category, top + line, TakeMessages());
                // The list stays where it was: presses do not scroll it.
                ASSERT_EQ(State().ListTop, top);
            }
        };
        pressShown();
        if (n <= kListLines)
            return;
        if (n > 2000) {
            DragThumbTo(346);
            EXPECT_EQ(State().ListTop, n - kListLines);
            pressShown();
            return;
        }
        for (int top = 190; top <= 346; ++top) {
            DragThumbTo(top);
            pressShown();
        }
        for (int f = 0; f < n; ++f)
            EXPECT_TRUE(seen[size_t(f)]) << "file " << f << " never shown";
    }

    // One past the last name: the blank line under a short list (an empty list's is one
    // blank wide).
    void PressBlankLine(const Section& section) {
        const int n = int(Form().FileListBox1.Items().size());
        if (n >= kListLines || section.folder == kMusic.folder)
            return;
        hp.MoveMouse(kLabelLeft + 1, kLabelTop + kPitch * n + 6);
        hp.Press();
        hp.Release();
        std::vector<std::string> messages = TakeMessages();
        EXPECT_EQ(messages,
                  std::vector<std::string>{"List index out of bounds (" + std::to_string(n) + ")"});
    }

    void BrowseSection(const Section& section) {
        ClickWord(section.wordX);
        const std::vector<std::string> categories = Categories();
        ASSERT_FALSE(categories.empty());
        for (int row = 0; row < int(categories.size()); ++row) {
            SCOPED_TRACE(std::string(section.folder) + " category " + categories[size_t(row)]);
            OpenCategory(section.wordX, row);
            ASSERT_EQ(TakeMessages(), std::vector<std::string>{});
            ASSERT_EQ(State().CurrentSection, section.folder == kAscii.folder   ? SectionAscii
                                              : section.folder == kMusic.folder ? SectionMusic
                                                                                : SectionHires);
            EXPECT_EQ(State().SelectedFile, NoFileSinceCategory);
            // Listed: what vanishes now is gone when it is opened.
            DeleteVanishingFiles(magazine, Form().DirectoryListBox2.Directory());
            VisitFiles(section, categories[size_t(row)]);
            PressBlankLine(section);
        }
    }

    HostileMagazine magazine;
    std::vector<TMusicItem> playlist;
    int opened = 0;
    int failed = 0;
};

TEST_F(HostileMagazineTest, EveryFileOfEveryCategoryOpensOrShowsItsMessage) {
    Build(50000);
    // The playlist holds every file of every music category, and nothing else.
    std::set<std::string> paths;
    for (const TMusicItem& item : playlist)
        paths.insert(item.Path);
    EXPECT_EQ(paths.size(), playlist.size());
    const std::string broken = dir.Path() + "MAG/MUSIC/Broken/";
    EXPECT_TRUE(paths.contains(broken + "line\nbreak\r.mod"));
    EXPECT_TRUE(paths.contains(broken + "bad\xff\xfe\xc0utf8.mod"));
    EXPECT_FALSE(paths.contains(broken + "folder.mod"));
    EXPECT_FALSE(paths.contains(broken + "folder.mod/inside.mod"));

    for (const Section& section : {kAscii, kMusic, kHires}) {
        SCOPED_TRACE(section.folder);
        BrowseSection(section);
        if (HasFatalFailure())
            return;
    }
    std::printf("[ note     ] %d files opened, %d refused with a message, %d corpus files\n",
                opened, failed, magazine.corpusFiles);
    EXPECT_GT(opened, 0);
    EXPECT_GT(failed, 0);

    // Still usable: the INFO page comes back and the player goes on to a good track.
    ClickWord(kInfoWord);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_TRUE(Form().Panel2->Visible());
    EXPECT_EQ(Form().Image19->Height(), 1200);
    hp.Advance(5000);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(State().MusicItems, playlist);
}

// The arrow keys step the picture box through every file of a broken category, both ways and
// round the ends; a picture that cannot be shown leaves the box as it was.
TEST_F(HostileMagazineTest, ArrowKeysStepThePictureBoxThroughBrokenFiles) {
    Build(0);
    ClickWord(kHires.wordX);
    const std::vector<std::string> categories = Categories();
    for (int row = 0; row < int(categories.size()); ++row) {
        const std::string& category = categories[size_t(row)];
        SCOPED_TRACE(category);
        OpenCategory(kHires.wordX, row);
        DeleteVanishingFiles(magazine, Form().DirectoryListBox2.Directory());
        const int n = int(Form().FileListBox1.Items().size());
        if (n == 0) {
            // Nothing to show: the box stays hidden, and keys do nothing to the list.
            hp.KeyDown(VK_DOWN);
            hp.KeyUp(VK_DOWN);
            EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
            EXPECT_FALSE(Form().Image8->Visible());
            continue;
        }
        // Show the first file that opens, by its line.
        int first = -1;
        for (int line = 0; line < std::min(n, kListLines) && first < 0; ++line) {
            PressLine(line);
            if (TakeMessages().empty())
                first = line;
        }
        ASSERT_GE(first, 0) << "no picture of the category opens";
        ASSERT_TRUE(Form().Image8->Visible());
        for (int key : {VK_DOWN, VK_UP}) {
            for (int step = 0; step < n + 1; ++step) {
                hp.KeyDown(key);
                hp.KeyUp(key);
                const int f = State().SelectedFile;
                ASSERT_GE(f, 0);
                ASSERT_LT(f, n);
                CheckOpened(kHires, category, f, TakeMessages());
                EXPECT_TRUE(Form().Image8->Visible());
            }
        }
        // n + 1 steps down and n + 1 up come back to the start.
        EXPECT_EQ(State().SelectedFile, first);
    }
    EXPECT_GT(failed, 0);
}

// A category name of 255 characters and a section of 30 categories: the menu stays inside the
// viewing area, so the file list, its thumb and the player bar still take their presses.
TEST_F(HostileMagazineTest, LongCategoryNamesAndManyCategoriesLeaveTheListReachable) {
    WriteInfoPage();
    for (int i = 0; i < 30; ++i)
        dir.Write("MAG/MUSIC/" + std::string(i == 0 ? 254 : 3, char('a' + i % 26)) +
                      std::to_string(i) + "/tune.mod",
                  MakeModule("tune " + std::to_string(i), 400));
    for (int i = 0; i < 20; ++i)
        dir.Write("MAG/MUSIC/" + std::string(254, 'a') + "0/more" + std::to_string(10 + i) + ".mod",
                  MakeModule("more", 400));
    Start();
    ClickWord(kMusic.wordX);
    const TImage& menu = *Form().Image23;
    EXPECT_EQ(menu.Left() + menu.Width() - 1, 851);
    EXPECT_EQ(menu.Top() + menu.Height() - 1, 697);

    // The long-named category: twenty-one files, a list thumb, lines that play.
    const std::vector<std::string> categories = Categories();
    const auto longName =
        std::find(categories.begin(), categories.end(), std::string(254, 'a') + "0");
    ASSERT_NE(longName, categories.end());
    OpenCategory(kMusic.wordX, int(longName - categories.begin()));
    ASSERT_EQ(Form().FileListBox1.Items().size(), 21u);
    DragThumbTo(346);
    EXPECT_EQ(State().ListTop, 9);
    PressLine(11);
    EXPECT_EQ(State().SelectedFile, 20);
    EXPECT_EQ(State().MusicItems[size_t(State().CurrentTrack)].Path,
              Form().DirectoryListBox2.Directory() + "/tune.mod");
    // The next-track button, under where the menu's lower rows would have reached.
    const int before = State().CurrentTrack;
    hp.MoveMouse(605, 725);
    hp.Click(605, 725);
    EXPECT_EQ(State().CurrentTrack, (before + 1) % State().MusicCount);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

// A track title holding a line break (a module's or an MP3 tag's) stays one line: a second
// line of the title would lie over the player buttons and take their presses.
TEST_F(HostileMagazineTest, TitleWithALineBreakLeavesThePlayerButtonsReachable) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/Odd/a.mod", MakeModule("two lines\r\nof title", 4000));
    dir.Write("MAG/MUSIC/Odd/b.mod", MakeModule("plain", 4000));
    Start();
    ClickWord(kMusic.wordX);
    OpenCategory(kMusic.wordX, 0);
    PressLine(0);
    ASSERT_EQ(State().CurrentTrack, 0);
    EXPECT_EQ(Form().Label3->Caption(), "Odd - two lines??of title");
    EXPECT_EQ(Form().Label3->Height(), kPitch);
    // The previous-track button, under where the title's second line would be.
    hp.MoveMouse(507, 716);
    hp.Click(507, 716);
    EXPECT_EQ(State().CurrentTrack, 1);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
}

} // namespace
