// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/MagazineCheck.h"

#include "app/Form1.h"
#include "audio/Bass.h"
#include "backend/headless/HeadlessPlatform.h"
#include "navigation/ListItems.h"
#include "skin/FileListLayout.h"
#include "state/MagazineState.h"
#include "system/Exception.h"
#include "system/FileTree.h"
#include "system/FolderEntries.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"

#include <filesystem>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <vector>

namespace qw::checker {

namespace {

// Puts the program's own form through the steps a reader would take and turns what each leaves
// behind into findings. CheckMagazine builds one Walk, whose constructor installs the process-wide
// platform and Magazine state and whose destructor takes them down. Run tries the INFO page, has
// the playlist read, then goes from section to category to file. The form's handlers leave their
// results in its controls or in Magazine, which these steps share, so a check reads them right
// after its step, before the next one replaces them. What the form's lists omit is found by
// reading the folders again directly.
constexpr int kCell = 16;     // a menu glyph cell is 16x16
constexpr int kRowPitch = 32; // a menu row: its cells, then 16 black rows

// One menu section: `name` labels its findings, while `folder` and `code` are what OpenSection
// receives.
struct SectionFolder {
    const char* name;
    const char* folder; // relative to the magazine folder, with its trailing "/"
    int32_t code;
};

// The array order is the order of the walk. Each folder is nine characters and a slash, which
// CheckSection relies on when it cuts the slash off.
constexpr SectionFolder kSections[] = {
    {"MUSIC", "MAG/MUSIC/", SectionMusic},
    {"ASCII", "MAG/ASCII/", SectionAscii},
    {"HIRES", "MAG/HIRES/", SectionHires},
};

// Every entry of a folder as the file system has it, for what the program's lists leave out.
std::vector<files::RawFolderEntry> ReadFolder(const std::string& path) {
    // A folder that cannot be read counts as an empty one, so the leftover checks then add no
    // findings for it.
    return files::ReadEveryEntry(path).value_or(std::vector<files::RawFolderEntry>{});
}

bool IsFolder(const std::string& path) {
    return files::InfoOf(path).kind == files::PathKind::Folder;
}

bool IsMenuLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Whole seconds, rounded down, with minutes not carried into hours: 62999 ms gives 62 seconds and
// "1:02", and 3600000 ms gives "60:00".
std::string MinutesSeconds(uint32_t ms) {
    const uint32_t seconds = ms / 1000;
    std::string s = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The folder as the program copied into it would name it: its real, absolute path (the
// program reads the folder of its executable, links followed), ending in the separator the
// system gives it there.
std::string ProgramFolderOf(const std::string& folder) {
    // An empty argument means the current folder. This also keeps `path` from being empty, which
    // the back() at the end needs.
    std::string path = folder.empty() ? "." : folder;
    if (std::optional<std::string> real = files::RealPath(path)) {
        path = *real;
    } else {
        // When no real path can be had, the absolute path is worked out from the text alone, and
        // if that fails too the path stays as it was given.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (!error)
            path = absolute.lexically_normal().string();
    }
    // Normalising "/home/x/." leaves "/home/x/", so the separator is added only where there is
    // none; callers append "MAG" directly to the result.
    return IsPathSeparator(path.back()) ? path : path + files::NativeSeparator();
}

// Owns the form, the application and the platform for one check. It holds process-wide state from
// constructor to destructor, so two of these must not be alive at once, and copying is ruled out.
class Walk {
public:
    // The order matters: the platform becomes the current one and Magazine is reset before the
    // application and the form are built, and Magazine.Form1 can be set only once the form exists.
    // Resetting Magazine any later would wipe what the steps after it put there.
    Walk(const std::string& folder, const CheckCallbacks& callbacks)
        : m_callbacks(callbacks), m_platform({kScreenWidth, kScreenHeight, 60}) {
        m_folder = ProgramFolderOf(folder);
        SetCurrentPlatform(&m_platform);
        Magazine = MagazineState{};
        SetProgramFolder(m_folder);
        m_app.emplace(m_platform);
        m_app->Title = "Quartzwell";
        // Built, not adopted: the application would run its start-up (the INFO page, the first
        // track, and their message boxes), and the walk takes those steps itself.
        m_form = std::make_unique<TForm1>();
        Magazine.Form1 = m_form.get();
    }
    // Takes things down in the reverse of their building: the form goes before the application,
    // and both go while the platform is still the current one. Resetting Magazine drops its
    // pointer to the form that is now gone.
    ~Walk() {
        BASS_Free();
        m_form.reset();
        m_app.reset();
        Magazine = MagazineState{};
        SetCurrentPlatform(nullptr);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // A bad INFO page does not stop the walk, but a missing MAG folder does: it gives one finding
    // instead of a missing-section note for each of the three sections.
    void Run() {
        CheckInfo();
        if (!IsFolder(m_folder + "MAG")) {
            Report(Level::Problem, "", "MAG", "no-content",
                   "missing: the menu words open empty menus and no music plays");
            return;
        }
        // Start-up reads the playlist before any section is opened; a file in the list plays
        // the playlist entry with its path.
        m_form->ScanMusicLibrary();
        for (const SectionFolder& section : kSections)
            CheckSection(section);
    }

private:
    // Hands one finding to the caller at once, with nothing collected here. An unset callback is
    // skipped, as calling an empty std::function would throw.
    void Report(Level level, const std::string& section, const std::string& path,
                const std::string& kind, const std::string& text) {
        if (m_callbacks.report)
            m_callbacks.report({level, section, path, kind, text});
    }
    void Progress(const std::string& path) {
        if (m_callbacks.progress)
            m_callbacks.progress(path);
    }

    // Runs one of the program's own steps and gives the message the reader's error box would
    // show if it fails, or nothing.
    template <class Step> std::optional<std::string> MessageOf(Step&& step) {
        // Exception and bad_alloc become message text. An exception of another type is not caught
        // here and ends the whole check, after the Walk's destructor has run.
        try {
            step();
            return std::nullopt;
        } catch (const Exception& e) {
            return TApplication::ErrorBoxText(e.what());
        } catch (const std::bad_alloc&) {
            return TApplication::ErrorBoxText("Out of memory");
        }
    }

    // Shows the INFO page through the form. On a message there is no page to measure, so
    // ReportPage is reached only when ShowPage came back without one.
    void CheckInfo() {
        const std::string path = InfoPagePath();
        Progress("quartzwell.png");
        if (auto message = MessageOf([&] { m_form->ShowPage(path); })) {
            Report(Level::Problem, "INFO", "quartzwell.png", "message",
                   "at start-up (on a black screen) and on the INFO word the reader gets the "
                   "message " +
                       Quoted(*message));
            return;
        }
        ReportPage("INFO", "quartzwell.png", "the INFO page");
    }

    // After ShowPage: how the page sits in the viewing area.
    void ReportPage(const std::string& section, const std::string& rel, const std::string& what) {
        // Image19 holds the page that ShowPage has just opened. Only its horizontal fit is judged,
        // and a page taller than the viewing area gives no finding.
        TImage& page = *m_form->Image19;
        const int width = page.Picture().Width();
        const int height = page.Picture().Height();
        const int area = m_form->Panel2->Width();
        const int left = page.Left();
        const std::string facts = what + " " + Size(width, height) + " opens";
        if (left >= 0 && left + width <= area) {
            Report(Level::Ok, section, rel, "page",
                   facts + " and shows whole, " + std::to_string(left) +
                       " pixels in from the left "
                       "of the " +
                       std::to_string(area) + "-pixel viewing area");
        } else {
            // Columns count from 0. With a 672-pixel area and an 800-pixel page at left -64, first
            // is 64 and last is min(800, 672 + 64) - 1 = 735, which makes 672 columns in view.
            const int first = std::max(0, -left);
            const int last = std::min(width, area - left) - 1;
            Report(Level::Note, section, rel, "page-cut",
                   facts + " but is cut: the " + std::to_string(area) +
                       "-pixel viewing area shows its columns " + std::to_string(first) + " to " +
                       std::to_string(last) + " only");
        }
        // Drops the page now that it is measured, so its pixels are not held while the walk goes
        // on.
        page.Picture().Clear();
    }

    // Opens one section through the form, checks its categories in menu order, then looks for what
    // the menu left out. A missing folder is only a note, and the other sections are still
    // checked.
    void CheckSection(const SectionFolder& section) {
        // Cuts the trailing slash off: "MAG/MUSIC/" becomes "MAG/MUSIC".
        const std::string sectionRel = std::string(section.folder).substr(0, 9);
        if (!IsFolder(m_folder + sectionRel)) {
            Report(Level::Note, section.name, sectionRel, "no-section",
                   "missing: the " + std::string(section.name) + " menu is empty");
            return;
        }
        m_form->OpenSection(section.folder, section.code);
        const TDirectoryListBox& folders = m_form->DirectoryListBox1;
        // The list holds entries up to and including the selected one ahead of the categories, so
        // those are skipped: with ItemIndex 2 and six items, the last three are categories. They
        // are copied because the presses that follow work on the same form.
        const std::vector<std::string> categories(folders.Items().begin() + folders.ItemIndex() + 1,
                                                  folders.Items().end());
        if (categories.empty())
            Report(Level::Note, section.name, sectionRel, "no-categories",
                   "has no category folders: its menu is empty");
        // The menu's size is taken before the first row is pressed, so every category of the
        // section is judged against the same menu.
        const int menuWidth = m_form->Image23->Width();
        const int menuHeight = m_form->Image23->Height();
        for (size_t k = 0; k < categories.size(); ++k)
            CheckCategory(section, categories[k], int(k), menuWidth, menuHeight);
        CheckSectionLeftovers(section, sectionRel, categories);
    }

    // Opens one category as a press would and checks each file in the resulting list. `row` is its
    // zero-based place in the menu, and the finding shows it counted from 1.
    void CheckCategory(const SectionFolder& section, const std::string& name, int row,
                       int menuWidth, int menuHeight) {
        const std::string rel = std::string(section.folder) + name;
        CheckCategoryName(section, rel, name, menuWidth);
        // A press can land only on the menu picture, whose height leaves out the rows that do
        // not fit; the row is reached when a press on its first pixel row opens this folder.
        const std::string folder = m_form->DirectoryListBox1.Directory() + "/" + name;
        bool reachable = false;
        // Row 2 starts at pixel 64, so in a 48-pixel menu it is not pressed at all. The row count
        // in the finding rounds up, (48 + 31) / 32 = 2, since a row that shows only its top pixels
        // still takes a press there.
        if (kRowPitch * row < menuHeight) {
            m_form->Image23MouseDown(m_form->Image23, MouseButton::Left, 0, 0, kRowPitch * row);
            // Comparing the opened folder with the expected one also catches a press that opened
            // nothing or another category; a row within the height is not enough.
            reachable = m_form->DirectoryListBox2.Directory() == folder;
        }
        if (!reachable) {
            Report(Level::Problem, section.name, rel, "menu-unreachable",
                   "category row " + std::to_string(row + 1) + " lies past the menu's room (" +
                       std::to_string((menuHeight + kRowPitch - 1) / kRowPitch) +
                       " rows with these names): it is not drawn and cannot be opened" +
                       (section.code == SectionMusic ? "; its music still plays in the playlist"
                                                     : ""));
            // No press opened this folder, so the file list is pointed at it directly. Otherwise
            // the loop below would check the files of whatever category was open before.
            m_form->FileListBox1.ApplyFilePath(folder);
        }
        const TFileListBox& list = m_form->FileListBox1;
        // The names are copied, so the loop does not depend on the list box keeping its items
        // while the form's handlers run.
        const std::vector<std::string> files = list.Items();
        if (files.empty())
            ReportEmpty(section, rel);
        for (const std::string& file : files) {
            const std::string fileRel = rel + "/" + file;
            Progress(fileRel);
            CheckFileName(section, fileRel, file);
            const std::string path = list.Directory() + "/" + file;
            if (section.code == SectionMusic)
                CheckTrack(fileRel, path);
            else if (section.code == SectionAscii)
                CheckAsciiFile(fileRel, path, file);
            else
                CheckPicture(fileRel, path);
        }
        CheckCategoryLeftovers(section, rel);
    }

    // The label of an empty list is one blank line a few pixels wide, and a press beside it
    // lands on the panel under it: only a press on that blank reads the missing first name.
    void ReportEmpty(const SectionFolder& section, const std::string& rel) {
        // An auto-sized label with an empty caption gives the width of the blank line. It has to
        // be measured before the press, which may change the form.
        TLabel& label = *m_form->Label2;
        label.SetAutoSize(true);
        label.SetCaption("");
        const int columns = label.Width();
        const bool menuShown = m_form->Image23->Visible();
        auto message =
            MessageOf([&] { m_form->Label2MouseDown(m_form->Label2, MouseButton::Left, 0, 0, 0); });
        if (menuShown)
            m_form->Image23->Show(); // the press hid it; the walk goes on from the menu
        if (message)
            Report(Level::Problem, section.name, rel, "empty",
                   "no files: the list stays empty; only a press on the first " +
                       std::to_string(columns) +
                       " pixel columns of its one blank line shows the message " +
                       Quoted(*message) + ", a press elsewhere on it nothing");
        else
            Report(Level::Problem, section.name, rel, "empty",
                   "no files: the list stays empty, and a press on it does nothing");
    }

    // Reports two separate troubles, letters the menu cannot draw and a name too wide for it; one
    // name can give both.
    void CheckCategoryName(const SectionFolder& section, const std::string& rel,
                           const std::string& name, int menuWidth) {
        // Counts code points, not bytes, as each takes one menu cell. "Café 2" has 6 characters,
        // of which "é", the space and "2" are blanks, so blankCount is 3 and the name needs 6 * 16
        // = 96 pixels.
        size_t characters = 0;
        size_t blankCount = 0;
        std::string blanks;
        for (size_t pos = 0; pos < name.size(); ++characters) {
            const size_t start = pos;
            if (IsMenuLetter(NextCodePoint(name, pos)))
                continue;
            // Counting goes on past five, but only the first five are quoted; the finding then
            // ends its list with "...".
            if (++blankCount <= 5)
                blanks += (blanks.empty() ? "" : ", ") + Quoted(name.substr(start, pos - start));
        }
        if (blankCount > 0)
            Report(Level::Problem, section.name, rel, "menu-letters",
                   "the menu draws only the letters A to Z; " + std::to_string(blankCount) +
                       " character" + (blankCount > 1 ? "s" : "") + " of this name (" + blanks +
                       (blankCount > 5 ? ", ..." : "") + ") show as blank cells");
        // A 150-pixel menu holds 150 / 16 = 9 whole cells, so a name of 10 characters needs 160
        // pixels and is cut.
        if (int64_t(characters) * kCell > menuWidth)
            Report(Level::Problem, section.name, rel, "menu-cut",
                   "the name has " + std::to_string(characters) + " characters; the menu is " +
                       std::to_string(menuWidth) + " pixels wide and shows the first " +
                       std::to_string(menuWidth / kCell) + " whole");
    }

    void CheckFileName(const SectionFolder& section, const std::string& rel,
                       const std::string& file) {
        // CaptionLine gives the name as the list shows it, so a difference means it had to replace
        // something. The width below is measured on that shown text, not on the raw name.
        const std::string shown = CaptionLine(file);
        if (shown != file)
            Report(Level::Problem, section.name, rel, "control-characters",
                   "the name holds control characters; the list shows it as " + Quoted(shown));
        // The form's own list label does the measuring, so the width comes from the font the
        // reader sees. Its caption is emptied again afterwards.
        TLabel& label = *m_form->Label2;
        label.SetAutoSize(true);
        label.SetCaption(shown);
        if (label.Width() > kListMaxWidth)
            Report(Level::Problem, section.name, rel, "name-cut",
                   "the name is " + std::to_string(label.Width()) +
                       " pixels wide; the file list shows its first " +
                       std::to_string(kListMaxWidth));
        label.SetCaption("");
    }

    // Finds the playlist entry for this file, starts it and judges the outcome from Magazine and
    // the title line. A track counts as playing only if PlayTrack raised no message and left both
    // a handle and a length.
    void CheckTrack(const std::string& rel, const std::string& path) {
        MagazineState& m = Magazine;
        int index = -1;
        // The paths must match exactly. The search does not stop at the first match, so if two
        // entries had the same path the later one would be played.
        for (int j = 0; j < m.MusicCount; ++j)
            if (m.MusicItems[size_t(j)].Path == path)
                index = j;
        if (index < 0) {
            Report(Level::Note, "MUSIC", rel, "not-in-playlist",
                   "came after start-up: the playlist (read once at start) does not have it");
            return;
        }
        m.CurrentTrack = index;
        // The last three letters decide, in any case and without needing a dot, so "songmp3"
        // counts as an MP3 too.
        const bool mp3 = EndsWithCaseBlind(path, "mp3");
        const std::string kind = mp3 ? "an MP3" : "a module";
        auto message = MessageOf([&] { m_form->PlayTrack(index); });
        // Read after PlayTrack, since IsStream tells which of the two handles belongs to this
        // track.
        const DWORD handle = m.IsStream ? m.StreamHandle : m.MusicHandle;
        const std::string caption = m_form->Label3->Caption();
        if (message) {
            Report(Level::Problem, "MUSIC", rel, "message",
                   "starting it shows the message " + Quoted(*message));
        } else if (handle == 0 || m.TrackLengthMs == 0) {
            Report(Level::Problem, "MUSIC", rel, "passed-over",
                   "does not play as " + kind +
                       std::string(mp3 ? ""
                                       : " (its name does not end "
                                         "in mp3)") +
                       ": the title line shows " + Quoted(caption) +
                       " and the player passes over it to the next track");
        } else {
            const std::string category = m.MusicItems[size_t(index)].Category;
            // The title line is the category, " - " and the title. In category "ambient" a line
            // equal to "ambient - " has nothing after the dash, so the track has no title and the
            // finding drops from ok to note.
            const bool untitled = caption == CaptionLine(category + " - ");
            Report(untitled ? Level::Note : Level::Ok, "MUSIC", rel, "plays",
                   "plays as " + kind + ", " + MinutesSeconds(m.TrackLengthMs) + ", title line " +
                       Quoted(caption) +
                       (untitled ? std::string(mp3 ? " (no ID3v1 title)" : " (no title)") : ""));
        }
        // Every channel goes with the engine, so one track at a time is held.
        BASS_Free();
        // The handles mean nothing once the engine is freed. Zeroing them keeps the next track
        // from being judged by, or working on, a stale one.
        m.MusicHandle = m.StreamHandle = 0;
    }

    // The name is tested before anything is opened, so a file not ending in png gives a note and
    // never reaches ShowPage.
    void CheckAsciiFile(const std::string& rel, const std::string& path, const std::string& file) {
        if (!EndsWithCaseBlind(file, "png")) {
            Report(Level::Note, "ASCII", rel, "not-a-page",
                   "listed, but only names ending in png open: a press hides the menu and turns "
                   "the name red, and nothing opens");
            return;
        }
        if (auto message = MessageOf([&] { m_form->ShowPage(path); })) {
            Report(Level::Problem, "ASCII", rel, "message",
                   "a press shows the message " + Quoted(*message));
            return;
        }
        ReportPage("ASCII", rel, "page");
    }

    // Opens the picture through the form and then compares its size with the box and with the
    // screen.
    void CheckPicture(const std::string& rel, const std::string& path) {
        if (auto message = MessageOf([&] { m_form->ShowPicture(path); })) {
            Report(Level::Problem, "HIRES", rel, "message",
                   "a press shows the message " + Quoted(*message));
            return;
        }
        TImage& box = *m_form->Image8;
        const int width = box.Picture().Width();
        const int height = box.Picture().Height();
        const std::string facts = "picture " + Size(width, height) + " opens";
        const std::string boxSize = Size(box.Width(), box.Height());
        // Both width and height must fit at each step. With a 640x473 box and a 1024x768 screen,
        // 640x480 is 7 rows too tall for the box but whole on the screen, while 600x900 fits
        // neither.
        if (width <= box.Width() && height <= box.Height())
            Report(Level::Ok, "HIRES", rel, "picture",
                   facts + " and shows whole in the " + boxSize + " box and the full-screen view");
        else if (width <= kScreenWidth && height <= kScreenHeight)
            Report(Level::Note, "HIRES", rel, "picture-box-cut",
                   facts + ": the " + boxSize +
                       " box shows part of it; the full-screen view shows it whole");
        else
            Report(Level::Note, "HIRES", rel, "picture-cut",
                   facts + " but is larger than the " + Size(kScreenWidth, kScreenHeight) +
                       " screen: even the full-screen view shows only part of it");
        // The picture is released once measured, so large pictures are not kept between files.
        box.Picture().Clear();
    }

    // Hidden as the program's lists hide (system/FolderEntries.h): a dot-name on both systems,
    // on Windows also the hidden or system mark.
    static bool IsHidden(const files::RawFolderEntry& entry) {
        return entry.name[0] == '.' || entry.hiddenMark;
    }
    // The dot is looked at first, so an entry with both a dot-name and the hidden mark is
    // explained by its name.
    void ReportHidden(const SectionFolder& section, const std::string& rel,
                      const files::RawFolderEntry& entry) {
        Report(Level::Note, section.name, rel, "hidden",
               entry.name[0] == '.' ? "hidden (its name begins with a dot): never listed"
                                    : "hidden (it has the hidden or system mark): never listed");
    }

    // What lies in a section folder and never reaches its menu.
    void CheckSectionLeftovers(const SectionFolder& section, const std::string& sectionRel,
                               const std::vector<std::string>& categories) {
        // The order of the tests below carries the meaning: hidden entries go first and loose
        // files next, so a folder that gets to the last test is visible and yet not in the menu.
        // With "Fog" listed, a folder "fog" beside it is reported as its twin, as the set compares
        // exact spelling.
        const std::set<std::string> listed(categories.begin(), categories.end());
        for (const files::RawFolderEntry& entry : ReadFolder(m_folder + sectionRel)) {
            const std::string rel = sectionRel + "/" + entry.name;
            if (IsHidden(entry))
                ReportHidden(section, rel, entry);
            else if (!entry.folder)
                Report(Level::Note, section.name, rel, "loose-file",
                       "lies directly in " + sectionRel +
                           ", outside any category: the program ignores it");
            else if (listed.count(entry.name) == 0)
                Report(Level::Problem, section.name, rel, "case-twin",
                       "differs from another category's name only in letter case: the menu "
                       "lists that one, and this folder's files never show");
        }
    }

    // What lies in a category folder and never reaches its file list.
    void CheckCategoryLeftovers(const SectionFolder& section, const std::string& rel) {
        // Visible files are passed over without a word, because CheckCategory has already dealt
        // with them from the list.
        for (const files::RawFolderEntry& entry : ReadFolder(m_folder + rel)) {
            const std::string entryRel = rel + "/" + entry.name;
            if (IsHidden(entry))
                ReportHidden(section, entryRel, entry);
            else if (entry.folder)
                Report(Level::Note, section.name, entryRel, "nested-folder",
                       "a folder inside a category: never listed or opened");
        }
    }

    std::string m_folder;
    // Only a reference: the caller's callbacks must outlive the Walk, which they do in
    // CheckMagazine.
    const CheckCallbacks& m_callbacks;
    HeadlessPlatform m_platform;
    // Optional, so that it can be built in the constructor's body after the platform is current,
    // and ended by hand before the platform is.
    std::optional<TApplication> m_app;
    std::unique_ptr<TForm1> m_form;
};

} // namespace

// The Walk is a local object, so the shared state is taken down even when a step or a callback
// throws.
void CheckMagazine(const std::string& folder, const CheckCallbacks& callbacks) {
    Walk walk(folder, callbacks);
    walk.Run();
}

} // namespace qw::checker
