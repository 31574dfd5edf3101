// SPDX-License-Identifier: GPL-2.0-or-later
// The playlist scan and the section menu, through the real main window on the headless machine.
#include "support/MagazineFixture.h"

#include <string>
#include <vector>

using namespace qw;
using namespace qw::testing;

namespace {

class NavigationTest : public MagazineFixture {
protected:
    void OpenAscii() { ClickWord(kAsciiWord); }
    void OpenMusic() { ClickWord(kMusicWord); }
    void OpenHires() { ClickWord(kHiresWord); }

    void PressMenu(int y, MouseButton button = MouseButton::Left, int x = 4) {
        hp.MoveMouse(kMenuLeft + x, kMenuTop + y);
        hp.Press(button);
        hp.Release(button);
    }

    // The 16x16 block of the menu at (left, top) as the screen shows it: the strip's cell of
    // `glyph` for 'A' to 'Z' (whose Z lacks a 16th column), black for anything else.
    void ExpectCell(int left, int top, char glyph) {
        TImage& strip = *Form().Image22;
        bool letter = glyph >= 'A' && glyph <= 'Z';
        int lit = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int sx = (glyph - 'A') * 16 + x;
                uint32_t want =
                    letter && sx < 415 ? ToArgb(strip.Canvas().Pixel(sx, y)) : 0xFF000000u;
                lit += want != 0xFF000000u;
                uint32_t got = hp.PixelAt(kMenuLeft + left + x, kMenuTop + top + y);
                ASSERT_EQ(got, want) << "cell at " << left << "," << top << " '" << glyph
                                     << "', pixel " << x << "," << y;
            }
        if (letter) {
            EXPECT_GT(lit, 0) << "the strip's cell of " << glyph << " is blank";
        }
    }

    // A whole row of the menu: its glyphs, black cells out to the menu's width, and the
    // black band under it.
    void ExpectRow(int row, const std::string& glyphs) {
        const int columns = Form().Image23->Width() / 16;
        for (int k = 0; k < columns; ++k) {
            ExpectCell(16 * k, 32 * row, k < int(glyphs.size()) ? glyphs[size_t(k)] : ' ');
            ExpectCell(16 * k, 32 * row + 16, ' ');
        }
    }

    std::string Music(const std::string& relative) { return dir.Path() + "MAG/MUSIC/" + relative; }
};

TEST_F(NavigationTest, PlaylistHoldsEveryListedFileOfEveryCategoryInListOrder) {
    WriteInfoPage();
    // Letter case does not order, but each name keeps its own.
    dir.Write("MAG/MUSIC/chip/c.mod", "x");
    dir.Write("MAG/MUSIC/Beats/noextension", "x");
    dir.Write("MAG/MUSIC/ambient/b.mod", "x");
    dir.Write("MAG/MUSIC/ambient/A.xm", "x");
    // Never listed: hidden files and folders, folders inside a category, loose files.
    dir.Write("MAG/MUSIC/chip/.hidden.mod", "x");
    dir.Write("MAG/MUSIC/.secret/s.mod", "x");
    dir.Write("MAG/MUSIC/chip/deeper/d.mod", "x");
    dir.Write("MAG/MUSIC/loose.mod", "x");
    Start();

    const std::vector<TMusicItem> want = {
        {"ambient", Music("ambient/A.xm")},
        {"ambient", Music("ambient/b.mod")},
        {"Beats", Music("Beats/noextension")},
        {"chip", Music("chip/c.mod")},
    };
    EXPECT_EQ(State().MusicItems, want);
    EXPECT_EQ(State().MusicCount, 4);

    OpenMusic();
    EXPECT_EQ(Form().Image23->Width(), 16 * 7);
    EXPECT_EQ(Form().Image23->Height(), 32 * 3);
    ExpectRow(0, "AMBIENT");
    ExpectRow(1, "BEATS");
    ExpectRow(2, "CHIP");

    // The menu is read afresh on every opening; the playlist never is.
    dir.Write("MAG/MUSIC/Dub/e.mod", "x");
    OpenAscii();
    OpenMusic();
    EXPECT_EQ(Form().Image23->Height(), 32 * 4);
    ExpectRow(3, "DUB");
    EXPECT_EQ(State().MusicItems, want);
}

TEST_F(NavigationTest, EmptyCategoryAddsNothingBetweenItsNeighbours) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/first/a.mod", "x");
    dir.Write("MAG/MUSIC/first/b.mod", "x");
    dir.MakeDir("MAG/MUSIC/second");
    dir.Write("MAG/MUSIC/third/c.mod", "x");
    dir.Write("MAG/MUSIC/third/d.mod", "x");
    dir.Write("MAG/MUSIC/third/e.mod", "x");
    Start();
    const std::vector<TMusicItem> want = {
        {"first", Music("first/a.mod")}, {"first", Music("first/b.mod")},
        {"third", Music("third/c.mod")}, {"third", Music("third/d.mod")},
        {"third", Music("third/e.mod")},
    };
    EXPECT_EQ(State().MusicItems, want);
    EXPECT_EQ(State().MusicCount, 5);
}

class SectionMenuTest : public NavigationTest {
protected:
    void SetUp() override {
        WriteInfoPage();
        dir.Write("MAG/HIRES/Chip/c1.bmp", "x");
        dir.Write("MAG/HIRES/mod/m1.bmp", "x");
        dir.Write("MAG/HIRES/mod/m2.bmp", "x");
        dir.Write("MAG/HIRES/XM/x1.bmp", "x");
        Start();
    }
};

TEST_F(SectionMenuTest, OpeningASectionDrawsItsCategoriesAndHidesTheViewers) {
    OpenHires();
    TForm1& f = Form();
    EXPECT_TRUE(f.Image23->Visible());
    EXPECT_EQ(f.Image23->Width(), 64);
    EXPECT_EQ(f.Image23->Height(), 96);
    EXPECT_EQ(f.Image23->Picture().Width(), 64);
    EXPECT_EQ(f.Image23->Picture().Height(), 96);
    ExpectRow(0, "CHIP");
    ExpectRow(1, "MOD");
    ExpectRow(2, "XM");
    EXPECT_FALSE(f.Image8->Visible());
    EXPECT_FALSE(f.Panel2->Visible());
    EXPECT_FALSE(f.Label2->Visible());
    EXPECT_EQ(f.Image21->Top(), 178);
    EXPECT_EQ(State().CurrentSection, SectionHires);
    EXPECT_EQ(State().SelectedFile, 666);
}

TEST_F(SectionMenuTest, PressOnARowBandOpensThatCategory) {
    struct Case {
        int y;
        MouseButton button;
        int x;
        const char* category; // null: the press opens nothing
        std::vector<std::string> files;
    };
    std::vector<Case> cases = {
        {0, MouseButton::Left, 4, "Chip", {"c1.bmp"}},
        {16, MouseButton::Left, 4, "Chip", {"c1.bmp"}}, // the first black row still counts
        {32, MouseButton::Left, 4, "mod", {"m1.bmp", "m2.bmp"}},
        {48, MouseButton::Left, 60, "mod", {"m1.bmp", "m2.bmp"}}, // right of the short name
        {64, MouseButton::Right, 40, "XM", {"x1.bmp"}},
        {80, MouseButton::Middle, 4, "XM", {"x1.bmp"}},
    };
    for (int y = 17; y <= 31; ++y)
        cases.push_back({y, MouseButton::Left, 4, nullptr, {}});
    for (int y = 81; y <= 95; ++y)
        cases.push_back({y, MouseButton::Left, 4, nullptr, {}});

    for (const Case& c : cases) {
        SCOPED_TRACE("y " + std::to_string(c.y));
        OpenHires();
        PressMenu(c.y, c.button, c.x);
        TForm1& f = Form();
        if (!c.category) {
            EXPECT_FALSE(f.Label2->Visible());
            EXPECT_EQ(State().SelectedFile, 666);
            continue;
        }
        EXPECT_EQ(f.FileListBox1.Directory(), dir.Path() + "MAG/HIRES/" + c.category);
        EXPECT_EQ(f.DirectoryListBox2.Directory(), f.FileListBox1.Directory());
        EXPECT_TRUE(f.Label2->Visible());
        EXPECT_EQ(f.Label2->Lines(), c.files);
        EXPECT_EQ(State().SelectedFile, -1);
        EXPECT_EQ(State().ListTop, 0);
        EXPECT_EQ(State().RenderedListTop, 0);
        EXPECT_EQ(f.Image24->Top(), 190);
        EXPECT_TRUE(f.Image23->Visible()); // the menu stays for the next choice
    }
}

TEST_F(NavigationTest, CharactersOutsideTheAlphabetGiveBlackCells) {
    WriteInfoPage();
    // Five code points, six bytes: the width counts characters.
    dir.MakeDir("MAG/ASCII/Zz 9\xC3\xA9");
    dir.MakeDir("MAG/ASCII/ab");
    Start();
    OpenAscii();
    EXPECT_EQ(Form().Image23->Width(), 80);
    EXPECT_EQ(Form().Image23->Height(), 64);
    ExpectRow(0, "AB");
    ExpectRow(1, "ZZ  ");
}

TEST_F(NavigationTest, SectionWithoutCategoriesGivesAnEmptyMenu) {
    WriteInfoPage();
    dir.MakeDir("MAG/ASCII");
    Start();
    OpenAscii();
    EXPECT_EQ(Form().Image23->Width(), 0);
    EXPECT_EQ(Form().Image23->Height(), 0);
    EXPECT_EQ(State().CurrentSection, SectionAscii);
    EXPECT_FALSE(Form().Label2->Visible());
}

// Eighteen one-letter categories fit the screen clear of the player bar: all are drawn and
// pressed, the last two below the viewing area.
TEST_F(NavigationTest, RowsGoOnBelowTheViewingAreaWhereTheyLeaveThePlayerBarAlone) {
    WriteInfoPage();
    for (char c = 'a'; c <= 'r'; ++c)
        dir.Write(std::string("MAG/ASCII/") + c + "/" + c + ".txt", "x");
    Start();
    OpenAscii();
    TForm1& f = Form();
    EXPECT_EQ(f.Image23->Height(), 32 * 18);
    ExpectCell(0, 32 * 16, 'Q');
    ExpectCell(0, 32 * 17, 'R');
    for (int row : {16, 17}) {
        PressMenu(32 * row + 8);
        EXPECT_EQ(f.Label2->Lines(),
                  std::vector<std::string>{std::string(1, char('a' + row)) + ".txt"});
    }
    // The exit spot still lights under the pointer.
    hp.MoveMouse(250, 715);
    EXPECT_TRUE(f.Image9->Visible());
}

// With wider names a seventeenth row would lie over the exit spot: the menu ends with the
// viewing area, and its rows under the lower-left decoration still open their categories.
TEST_F(NavigationTest, MenuStopsAboveTheExitSpotAndRowsUnderTheDecorationStillOpen) {
    WriteInfoPage();
    for (char c = 'a'; c <= 't'; ++c)
        dir.Write(std::string("MAG/ASCII/x") + c + "/" + c + ".txt", "x");
    Start();
    OpenAscii();
    TForm1& f = Form();
    EXPECT_EQ(f.Image23->Top() + f.Image23->Height() - 1, 697);
    for (int row : {13, 14, 15}) {
        SCOPED_TRACE(row);
        PressMenu(32 * row + 4); // under the grass at the lower left
        EXPECT_EQ(f.Label2->Lines(),
                  std::vector<std::string>{std::string(1, char('a' + row)) + ".txt"});
    }
    hp.MoveMouse(250, 715);
    EXPECT_TRUE(f.Image9->Visible());
}

} // namespace
