// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FolderLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A magazine-like tree made fresh in a temporary folder for each test.
class FolderLists : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qw-folders-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` names the new folder afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(pattern.c_str(), resolved), nullptr);
        m_root = resolved; // getcwd reports the resolved path, so compare against that
    }
    // The error-code overloads keep a failed clean-up from throwing. remove_all deletes symbolic
    // links without following them, so a link back to its own folder does no harm here.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }

    // A trailing slash in `relative` is kept; several tests rely on that to pass both spellings of
    // a folder.
    std::string At(const std::string& relative) const { return m_root + "/" + relative; }
    void Folder(const std::string& relative) const { fs::create_directories(At(relative)); }
    void File(const std::string& relative) const {
        fs::create_directories(fs::path(At(relative)).parent_path());
        std::ofstream(At(relative)) << "x";
    }
    // The target is stored as given, so a relative one is resolved from the link's own folder:
    // "nested" in cat/linkdir means cat/nested. The folder that holds the link must already exist.
    void Link(const std::string& target, const std::string& relative) const {
        fs::create_symlink(target, At(relative));
    }

    // Items() starts with the chain of folders from "/" down to the current one, and ItemIndex()
    // points at the last of that chain. What follows it are the subfolders.
    static Names SubFolders(const qw::TDirectoryListBox& list) {
        const Names& items = list.Items();
        return Names(items.begin() + list.ItemIndex() + 1, items.end());
    }
    static Names Files(const std::string& folder) {
        qw::TFileListBox list;
        list.ApplyFilePath(folder);
        return list.Items();
    }
    static Names SubFolders(const std::string& folder) {
        qw::TDirectoryListBox list;
        list.SetDirectory(folder);
        return SubFolders(list);
    }

    // Absolute, with links resolved and no trailing slash.
    std::string m_root;
};

TEST_F(FolderLists, OrderIgnoresCaseAndNamesKeepTheirCase) {
    for (const char* name : {"chip", "ambient", "Beats"})
        Folder(std::string("MAG/MUSIC/") + name);
    for (const char* name : {"b.MOD", "noext", "A.xm"})
        File(std::string("MAG/MUSIC/ambient/") + name);

    // Byte order would put "Beats" first, because capitals come before small letters there.
    EXPECT_EQ(SubFolders(At("MAG/MUSIC/")), (Names{"ambient", "Beats", "chip"}));
    EXPECT_EQ(Files(At("MAG/MUSIC/ambient")), (Names{"A.xm", "b.MOD", "noext"}));
}

TEST_F(FolderLists, EachEntryKindGoesToItsListOnly) {
    File("cat/song.mod");
    File("cat/noext");
    File("cat/.hidden.mod");
    // Hidden entries of both kinds must be missing from the lists below.
    File("cat/.hiddendir/inside.mod");
    File("cat/nested/deep.mod"); // never descended into
    Link("nested", "cat/linkdir");
    Link("song.mod", "cat/linkfile");
    Link("no-such-target", "cat/broken"); // a file: opening it later fails cleanly
    // Opening a pipe for reading blocks until a writer comes, so a listing that opened its entries
    // would hang here.
    ASSERT_EQ(mkfifo(At("cat/fifo").c_str(), 0600), 0);

    // A link goes by what it leads to: linkdir is listed as a folder, linkfile as a file.
    EXPECT_EQ(SubFolders(At("cat")), (Names{"linkdir", "nested"}));
    EXPECT_EQ(Files(At("cat")), (Names{"broken", "fifo", "linkfile", "noext", "song.mod"}));
}

TEST_F(FolderLists, EveryFileListedAndOnlyCaseVariantFoldersMerged) {
    // Names that the collation finds equal, or nearly: each stands for a file and a folder.
    const Names alike = {"Intro",       "intro",     "INTRO",       "\uFF29ntro",
                         "\uFB01ntro",  "fintro",    "Intro\u00B2", "Intro2",
                         "In\u200Btro", "In\x01tro", "In\xfftro",   "In\xfetro"};
    // Needs a file system that tells case apart; otherwise the first three names would be one
    // entry.
    for (const std::string& name : alike) {
        File("cat/" + name + ".mod");
        Folder("sec/" + name);
    }
    Names files = Files(At("cat"));
    // The count together with the search for each name shows that no file was dropped or listed
    // twice.
    EXPECT_EQ(files.size(), alike.size());
    for (const std::string& name : alike)
        EXPECT_NE(std::find(files.begin(), files.end(), name + ".mod"), files.end()) << name;
    // Only "Intro", "intro" and "INTRO" are one folder: the first by byte order stands for them.
    Names folders = SubFolders(At("sec"));
    // Twelve names less two dropped case variants leave ten.
    EXPECT_EQ(folders.size(), alike.size() - 2);
    // "INTRO" is first by bytes because 'N' (0x4E) is below 'n' (0x6E).
    EXPECT_NE(std::find(folders.begin(), folders.end(), "INTRO"), folders.end());
    EXPECT_EQ(std::find(folders.begin(), folders.end(), "Intro"), folders.end());
    EXPECT_EQ(std::find(folders.begin(), folders.end(), "intro"), folders.end());
}

// Danish collation treats "aa" as a form of "å", so these two names are nearly equal to it and
// must still not be merged.
TEST_F(FolderLists, DanishLocaleKeepsAarhusBesideAarhusWithRing) {
    const char* saved = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer from getenv; afterwards `saved` only tells
    // whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "da_DK.UTF-8", 1);
    File("cat/Aarhus.mod");
    File("cat/\u00C5rhus.mod");
    Folder("sec/Aarhus");
    Folder("sec/\u00C5rhus");
    // EXPECT rather than ASSERT, so that a failure still reaches the lines that restore LC_ALL.
    EXPECT_EQ(Files(At("cat")).size(), 2u);
    EXPECT_EQ(SubFolders(At("sec")).size(), 2u);
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(FolderLists, LongAndIllFormedNamesListedAsTheyAre) {
    const std::string longAscii(255, 'a');
    std::string longUtf8;
    for (int i = 0; i < 127; ++i)
        longUtf8 += "\xc3\xa4"; // ä
    // 127 two-byte letters and this one make 255 bytes, the longest file name Linux file systems
    // commonly allow.
    longUtf8 += "x";
    ASSERT_EQ(longUtf8.size(), 255u);
    for (const std::string& name :
         {longAscii, longUtf8, std::string("bad\xffname"), std::string("\x80z")})
        File("cat/" + name);

    // The invalid bytes must come back unchanged, or the listed name could not be used to open the
    // file. Byte order would put longUtf8 last, as 0xc3 is above both 'b' and 0x80.
    EXPECT_EQ(Files(At("cat")), (Names{longAscii, longUtf8, "bad\xffname", "\x80z"}));
}

TEST_F(FolderLists, DirectoryIsNormalisedAndTheCurrentDirectoryKept) {
    Folder("MAG/MUSIC/Chip");
    Folder("MAG/ASCII");
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(At("MAG").c_str()), 0); // for the relative rows
    const std::string music = At("MAG/MUSIC");
    // The missing folder shows that a path need not exist to be normalised. An empty path means
    // the current directory, and ".." at the root stays at the root.
    const struct {
        std::string set;
        std::string expected;
    } cases[] = {
        {At("MAG/MUSIC/"), music},
        {At("MAG/MUSIC"), music},
        {At("MAG/MUSIC/Chip/"), music + "/Chip"},
        {At("MAG/MUSIC/Chip"), music + "/Chip"},
        {m_root + "//MAG///MUSIC//", music},
        {At("MAG/./MUSIC/."), music},
        {At("MAG/MUSIC/Chip/../../ASCII/"), At("MAG/ASCII")},
        {At("MAG/MUSIC/Missing/"), music + "/Missing"},
        {"MUSIC/Chip/", music + "/Chip"},
        {"", At("MAG")},
        {".", At("MAG")},
        {"/", "/"},
        {"//", "/"},
        {"/..", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        qw::TDirectoryListBox folders;
        folders.SetDirectory(c.set);
        qw::TFileListBox files;
        files.ApplyFilePath(c.set);
        EXPECT_EQ(folders.Directory(), c.expected);
        EXPECT_EQ(files.Directory(), c.expected);
        // The current directory belongs to the whole process; a list that changed it would also
        // shift the relative rows that follow.
        char now[PATH_MAX];
        ASSERT_NE(getcwd(now, sizeof now), nullptr);
        EXPECT_EQ(std::string(now), At("MAG"));
    }
    // Leaves the tree before TearDown deletes it, since getcwd fails in a folder that no longer
    // exists.
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(FolderLists, ItemsStartWithTheChainOfFolders) {
    Folder("MAG/MUSIC/chip");
    Folder("MAG/MUSIC/Beats");
    qw::TDirectoryListBox list;
    list.SetDirectory(At("MAG/MUSIC/"));

    Names expected = {"/"};
    // relative_path() leaves out the root, which `expected` already holds.
    for (const auto& part : fs::path(m_root).relative_path())
        expected.push_back(part.string());
    expected.insert(expected.end(), {"MAG", "MUSIC", "Beats", "chip"});
    EXPECT_EQ(list.Items(), expected);
    // With the root /tmp/x the items are "/", "tmp", "x", "MAG", "MUSIC", "Beats", "chip": 7 - 3 =
    // 4 is "MUSIC", the folder set, just before its two subfolders.
    EXPECT_EQ(list.ItemIndex(), static_cast<int>(expected.size()) - 3);

    // Reuses the list, so the index must drop back from its earlier value. The machine's real root
    // is read here, so its subfolders are not compared.
    list.SetDirectory("/");
    ASSERT_GE(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0], "/");
    EXPECT_EQ(list.ItemIndex(), 0);
}

// Each list is filled from a readable folder first, so that items left over from it would show.
void ExpectNothingListed(const std::string& folder, const std::string& readable) {
    qw::TDirectoryListBox folders;
    folders.SetDirectory(readable);
    folders.SetDirectory(folder);
    // The list still moves to the folder asked for, without its trailing slashes. `folder` must
    // not be "/", which this expression would turn into an empty string.
    EXPECT_EQ(folders.Directory(), folder.substr(0, folder.find_last_not_of('/') + 1));
    // The chain of folders stays listed even now; the index on the last item means that no
    // subfolder follows.
    EXPECT_EQ(folders.ItemIndex() + 1, static_cast<int>(folders.Items().size()));
    qw::TFileListBox files;
    files.ApplyFilePath(readable);
    files.ApplyFilePath(folder);
    EXPECT_TRUE(files.Items().empty());
}

TEST_F(FolderLists, MissingFolderOrFileListsNothing) {
    Folder("MAG/MUSIC/chip");
    File("MAG/MUSIC/loose.mod");
    // The second path names a file, not a folder. MAG/MUSIC, the readable folder, holds a
    // subfolder and a file, so both lists have something to clear.
    for (const std::string& folder : {At("MAG/MISSING/"), At("MAG/MUSIC/loose.mod")}) {
        SCOPED_TRACE(folder);
        ExpectNothingListed(folder, At("MAG/MUSIC"));
    }
}

TEST_F(FolderLists, UnreadableFolderListsNothing) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads every folder: no unreadable folder to make";
    Folder("MAG/MUSIC/chip/sub");
    File("MAG/MUSIC/chip/a.mod");
    File("MAG/MUSIC/loose.mod");
    // Done after the contents are made, as nothing could be created inside afterwards. The
    // subfolder and file in it would show up if the folder were read.
    ASSERT_EQ(chmod(At("MAG/MUSIC/chip").c_str(), 0), 0);
    ExpectNothingListed(At("MAG/MUSIC/chip"), At("MAG/MUSIC"));
}

TEST_F(FolderLists, CategoryLinkedToItsOwnParentIsListedOneLevelOnly) {
    Folder("MAG/MUSIC/ambient");
    File("MAG/MUSIC/loose.mod");
    // "." is resolved from MAG/MUSIC, so loop leads back to the folder that holds it.
    Link(".", "MAG/MUSIC/loop");

    // The scan a playlist does: every category, then its files. It must end.
    qw::TDirectoryListBox section;
    section.SetDirectory(At("MAG/MUSIC/"));
    ASSERT_EQ(SubFolders(section), (Names{"ambient", "loop"}));
    qw::TDirectoryListBox category;
    qw::TFileListBox files;
    category.SetDirectory(section.Directory() + "/loop/");
    files.ApplyFilePath(category.Directory());

    // The path keeps the link's name instead of resolving to MAG/MUSIC.
    EXPECT_EQ(category.Directory(), At("MAG/MUSIC/loop"));
    // loop appears again inside itself, so a scan that went down into every subfolder would keep
    // meeting it. Reading one level per list is what makes the scan end.
    EXPECT_EQ(SubFolders(category), (Names{"ambient", "loop"}));
    EXPECT_EQ(files.Items(), Names{"loose.mod"});
}

} // namespace
