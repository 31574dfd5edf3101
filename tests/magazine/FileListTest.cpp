// SPDX-License-Identifier: GPL-2.0-or-later
// The file list: its twelve-line window, the list thumb, the press on a name and the red
// highlight, through the real main window on the headless machine.
#include "support/MagazineFixture.h"
#include "toolkit/Font.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace qw;
using namespace qw::testing;

namespace {

std::string Numbered(int i) {
    char name[sizeof "f-2147483648.txt"]; // room for any int
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    return name;
}

// Names first to last inclusive.
std::vector<std::string> NumberedRange(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
        names.push_back(Numbered(i));
    return names;
}

class FileListTest : public MagazineFixture {
protected:
    void OpenAscii(int row) { OpenCategory(kAsciiWord, row); }
    void OpenMusic(int row) { OpenCategory(kMusicWord, row); }

    void PressLabelRow(int labelY) {
        hp.MoveMouse(kLabelLeft + 2, kLabelTop + labelY);
        hp.Press();
        hp.Release();
    }

    // Grabs the list thumb 5 rows below its top, moves the pointer to screen row `pointerY`,
    // lets one Timer4 tick pass and lets go.
    void DragThumb(int pointerY) {
        hp.MoveMouse(kThumbX, Form().Image24->Top() + 5);
        hp.Press();
        hp.MoveMouse(kThumbX, pointerY);
        hp.Advance(10);
        hp.Release();
    }

    // Pure red pixels on the screen in each of the label's line bands (13 rows each).
    std::vector<int> RedPerLine() {
        std::vector<int> red(14, 0);
        for (int y = 0; y < 14 * kPitch; ++y)
            for (int x = 0; x <= 116; ++x)
                if ((hp.PixelAt(kLabelLeft + x, kLabelTop + y) & 0xFFFFFF) == 0xFF0000)
                    ++red[size_t(y / kPitch)];
        return red;
    }
    // Red only on line `line` (its 13 rows, plus at most the first row of the next line).
    void ExpectRedOnlyOn(int line) {
        std::vector<int> red = RedPerLine();
        for (int i = 0; i < int(red.size()); ++i) {
            if (i == line) {
                EXPECT_GT(red[size_t(i)], 10) << "line " << i;
            } else if (i != line + 1) {
                EXPECT_EQ(red[size_t(i)], 0) << "line " << i;
            }
        }
        // The extra row belongs to the next line; nothing beyond it.
        for (int x = 0; x <= 116; ++x)
            for (int y = kPitch * (line + 1) + 1; y < kPitch * (line + 2); ++y)
                ASSERT_NE(hp.PixelAt(kLabelLeft + x, kLabelTop + y) & 0xFFFFFF, 0xFF0000u);
    }
    void ExpectNoRed() {
        for (int n : RedPerLine())
            EXPECT_EQ(n, 0);
    }
};

// ASCII categories, one per menu row; an empty MUSIC category; HIRES categories.
class ListMagazineTest : public FileListTest {
protected:
    void SetUp() override {
        WriteInfoPage();
        for (auto [category, count] :
             {std::pair{"a12", 12}, {"b13", 13}, {"c30", 30}, {"d100", 100}, {"i15", 15}})
            for (int i = 0; i < count; ++i)
                dir.Write(std::string("MAG/ASCII/") + category + "/" + Numbered(i), "x");
        dir.MakeDir("MAG/ASCII/e");
        const Raster page = MakeRaster(40, 30, [](int, int) { return 0xFF808080u; });
        WritePng(dir.Path() + "MAG/ASCII/e/cover.PNG", page);
        dir.Write("MAG/ASCII/e/notes.txt", "x");
        WritePng(dir.Path() + "MAG/ASCII/e/scanpng", page);
        dir.MakeDir("MAG/ASCII/f");
        dir.Write("MAG/ASCII/g/a.txt", "x");
        dir.Write("MAG/ASCII/g/b\nc\r\x7F.txt", "x");
        dir.Write("MAG/ASCII/g/d.txt", "x");
        dir.Write("MAG/ASCII/h/a.txt", "x");
        dir.Write("MAG/ASCII/h/b_a_name_far_wider_than_the_list_window.txt", "x");
        dir.Write("MAG/ASCII/h/c.txt", "x");
        // Names drawn from fallback faces: the Japanese one is wider than the list, the Greek
        // one fits although as many placeholder boxes would not.
        for (const char* name : {"Ελληνικά αρχεία.txt", "日本語日本語日本語.txt", "עברית.txt"})
            dir.Write(std::string("MAG/ASCII/j/") + name, "x");
        // The only music: an empty category.
        dir.MakeDir("MAG/MUSIC/empty");
        dir.MakeDir("MAG/HIRES/empty");
        // The picture's name holds a tab: the list shows a placeholder, the viewer gets the
        // real name.
        WriteBmp24(dir.MakeDir("MAG/HIRES/pics") + "/a\tpic.bmp",
                   MakeRaster(20, 10, [](int, int) { return 0xFF3060A0u; }));
        dir.Write("MAG/HIRES/pics/broken.jpg", "not a picture");
        Start();
        ASSERT_EQ(session.TopDialog(), nullptr);
    }
    // Menu rows: ASCII categories, then the one picture category of HIRES.
    static constexpr int k12 = 0, k13 = 1, k30 = 2, k100 = 3, kPages = 4, kEmpty = 5, kControl = 6,
                         kWide = 7, k15 = 8, kScripts = 9;
    static constexpr int kPictures = 1;
};

TEST_F(ListMagazineTest, ThumbScrollsTheTwelveLineWindow) {
    struct Step {
        int pointerY;
        int thumbTop;
        int listTop;
    };
    struct Case {
        int row;
        int files;
        bool marker;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {k12, 12, false, {{400, 190, 0}}}, // twelve fit: the thumb does not move
        // Halfway down, ties go to the even neighbour: 0.5 gives 0 and 1.5 gives 2.
        {k13, 13, true, {{273, 268, 0}, {760, 346, 1}}},
        {k15, 15, true, {{273, 268, 2}}},
        {k30, 30, true, {{273, 268, 9}}},
        // Far above, then far below the track: the thumb stops at its ends.
        {k100, 100, true, {{205, 200, 6}, {0, 190, 0}, {760, 346, 88}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        OpenAscii(c.row);
        TForm1& f = Form();
        EXPECT_EQ(f.Image20->Visible(), c.marker);
        EXPECT_EQ(f.Label2->Lines(), NumberedRange(0, std::min(c.files, 12) - 1));
        for (const Step& s : c.steps) {
            DragThumb(s.pointerY);
            EXPECT_EQ(f.Image24->Top(), s.thumbTop);
            EXPECT_EQ(State().ListTop, s.listTop);
            EXPECT_EQ(f.Label2->Lines(),
                      NumberedRange(s.listTop, std::min(s.listTop + 11, c.files - 1)));
            EXPECT_FALSE(State().ListThumbDragging);
            EXPECT_FALSE(f.Timer4.Enabled());
        }
    }
    // Another section leaves the marker, the thumb and the window of the last long category
    // in place; with the list hidden, holding the thumb runs Timer4 but moves nothing.
    ClickWord(kHiresWord);
    TForm1& f = Form();
    EXPECT_TRUE(f.Image20->Visible());
    EXPECT_FALSE(f.Label2->Visible());
    EXPECT_EQ(f.Image24->Top(), 346);
    EXPECT_EQ(State().ListTop, 88);
    hp.MoveMouse(kThumbX, 351);
    hp.Press();
    EXPECT_TRUE(f.Timer4.Enabled());
    hp.MoveMouse(kThumbX, 250);
    hp.Advance(30);
    EXPECT_EQ(f.Image24->Top(), 346);
    EXPECT_EQ(State().ListTop, 88);
    hp.Release();
    EXPECT_FALSE(f.Timer4.Enabled());
    // The marker goes only when a category of at most twelve files opens.
    OpenAscii(k12);
    EXPECT_FALSE(f.Image20->Visible());
}

// Any button's press captures the pointer: a drag with the right or middle button ends when
// that button is released, wherever the pointer then is.
TEST_F(ListMagazineTest, ThumbDragsWithOtherButtonsEndOnReleaseOffTheThumb) {
    OpenAscii(k100);
    TForm1& f = Form();
    for (auto [button, pointerY] : {std::pair{mbRight, 273}, {mbMiddle, 205}}) {
        SCOPED_TRACE(pointerY);
        hp.MoveMouse(kThumbX, f.Image24->Top() + 5);
        hp.Press(button);
        hp.MoveMouse(600, pointerY); // off the thumb, over the viewing area
        hp.Advance(10);
        EXPECT_EQ(f.Image24->Top(), pointerY - 5);
        hp.Release(button);
        EXPECT_FALSE(State().ListThumbDragging);
        EXPECT_FALSE(f.Timer4.Enabled());
        const int listTop = State().ListTop;
        hp.MoveMouse(600, 340);
        hp.Advance(50);
        EXPECT_EQ(f.Image24->Top(), pointerY - 5);
        EXPECT_EQ(State().ListTop, listTop);
    }
}

TEST_F(ListMagazineTest, PressOnANameActsOnThatLineOnly) {
    struct Case {
        int labelY;
        int selected;     // SelectedFile afterwards
        int pageThumbTop; // 178 when the file went to the page viewer, else as it was
        const char* failure;
    };
    const std::vector<Case> cases = {
        {0, 0, 178, nullptr},  // cover.PNG: letter case does not count
        {12, 0, 178, nullptr}, // the last row of the first line
        {13, 1, 250, nullptr}, // notes.txt: the first row of the second line
        {25, 1, 250, nullptr},
        // scanpng: no dot needed to reach the page viewer, whose loader then refuses it and
        // the file is not selected.
        {26, -1, 178, "Unknown picture file extension (.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labelY);
        OpenAscii(kPages);
        OnProgram([this] { Form().Image21->SetTop(250); });
        PressLabelRow(c.labelY);
        TForm1& f = Form();
        EXPECT_FALSE(f.Image23->Visible());
        EXPECT_EQ(f.Image21->Top(), c.pageThumbTop);
        EXPECT_EQ(State().SelectedFile, c.selected);
        if (c.failure) {
            EXPECT_EQ(session.TopDialogText(), c.failure);
            session.CloseDialog();
            ExpectNoRed();
            continue;
        }
        EXPECT_EQ(session.TopDialog(), nullptr);
        bool page = c.pageThumbTop == 178;
        EXPECT_EQ(f.Panel2->Visible(), page);
        if (page) {
            EXPECT_EQ(f.Image19->Picture().Width(), 40);
            EXPECT_EQ(f.Image19->Picture().Height(), 30);
        }
        ExpectRedOnlyOn(c.selected);
    }
}

TEST_F(ListMagazineTest, PressInHiresShowsThePicture) {
    OpenCategory(kHiresWord, kPictures);
    TForm1& f = Form();
    EXPECT_EQ(f.Label2->Lines(), (std::vector<std::string>{"a?pic.bmp", "broken.jpg"}));
    PressLabelRow(3);
    EXPECT_EQ(session.TopDialog(), nullptr);
    EXPECT_FALSE(f.Image23->Visible());
    EXPECT_TRUE(f.Image8->Visible());
    EXPECT_EQ(f.Image8->Picture().Width(), 20);
    EXPECT_EQ(f.Image8->Picture().Height(), 10);
    EXPECT_EQ(State().SelectedFile, 0);
    ExpectRedOnlyOn(0);
    // A file the loader refuses: its message, and the selection stays on the shown picture.
    PressLabelRow(kPitch + 3);
    EXPECT_NE(session.TopDialog(), nullptr);
    session.CloseDialog();
    EXPECT_EQ(State().SelectedFile, 0);
    EXPECT_EQ(f.Image8->Picture().Width(), 20);
}

TEST_F(ListMagazineTest, HighlightFollowsTheChosenFileThroughScrolling) {
    OpenAscii(k30);
    ExpectNoRed();
    PressLabelRow(2 * kPitch + 4);
    ASSERT_EQ(State().SelectedFile, 2);
    ExpectRedOnlyOn(2);
    DragThumb(273); // files 9 to 20: the chosen file is above the window
    ASSERT_EQ(State().ListTop, 9);
    ExpectNoRed();
    DragThumb(200); // top 195: files 1 to 12
    ASSERT_EQ(State().ListTop, 1);
    ExpectRedOnlyOn(1);
    DragThumb(0);
    ASSERT_EQ(State().ListTop, 0);
    ExpectRedOnlyOn(2);
}

TEST_F(ListMagazineTest, ControlCharactersNeverAddLines) {
    OpenAscii(kControl);
    EXPECT_EQ(Form().Label2->Lines(), (std::vector<std::string>{"a.txt", "b?c??.txt", "d.txt"}));
    EXPECT_EQ(Form().Label2->Height(), 3 * kPitch);
    PressLabelRow(kPitch + 3);
    EXPECT_EQ(State().SelectedFile, 1);
    ExpectRedOnlyOn(1);
}

TEST_F(ListMagazineTest, WideNameIsCutAtTheListsRightEdge) {
    // What lies right of the list before any list is shown, to compare with afterwards.
    ClickWord(kAsciiWord);
    ASSERT_FALSE(Form().Label2->Visible());
    auto rightOfList = [this] {
        std::vector<uint32_t> pixels;
        for (int y = kLabelTop; y < kLabelTop + 3 * kPitch; ++y)
            for (int x = kLabelLeft + 115; x < 1024; ++x)
                pixels.push_back(hp.PixelAt(x, y));
        return pixels;
    };
    const std::vector<uint32_t> before = rightOfList();

    OpenAscii(kWide);
    TForm1& f = Form();
    EXPECT_EQ(f.Label2->Width(), 115);
    EXPECT_FALSE(f.Label2->AutoSize());
    EXPECT_EQ(f.Label2->Height(), 3 * kPitch); // three lines of the usual pitch
    EXPECT_EQ(rightOfList(), before) << "text drawn past the list's right edge";
    // The lines below the wide one keep their places and presses.
    PressLabelRow(2 * kPitch + 1);
    EXPECT_EQ(State().SelectedFile, 2);
    ExpectRedOnlyOn(2);
    PressLabelRow(kPitch);
    EXPECT_EQ(State().SelectedFile, 1);
    ExpectRedOnlyOn(1);
    EXPECT_EQ(rightOfList(), before) << "highlight drawn past the list's right edge";
}

TEST_F(ListMagazineTest, NamesInEveryScriptAreCutAndPlacedAsDrawn) {
    bool installed = true;
    int greekWidth = 0;
    OnProgram([&] {
        auto font = FontRenderer::For("Tahoma", -11);
        for (char32_t cp : {U'λ', U'日', U'ע'})
            installed = installed && !font->FaceFileFor(cp).empty();
        greekWidth = font->TextWidth("Ελληνικά αρχεία.txt");
    });
    if (!installed)
        GTEST_SKIP() << "fallback faces are not installed (fonts-noto-core, fonts-noto-cjk, "
                        "fonts-dejavu-core)";
    OpenAscii(kScripts);
    TForm1& f = Form();
    const std::vector<std::string> lines = f.Label2->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(f.Label2->Width(), 115);
    EXPECT_EQ(f.Label2->Height(), 3 * kPitch);
    // The rightmost light pixel of a line's rows.
    auto rightmostLight = [&](int line) {
        int right = -1;
        for (int y = kPitch * line; y < kPitch * line + kPitch; ++y)
            for (int x = 0; x < 115; ++x) {
                const uint32_t p = hp.PixelAt(kLabelLeft + x, kLabelTop + y);
                if (R(p) >= 100 && G(p) >= 100 && B(p) >= 100)
                    right = std::max(right, x);
            }
        return right;
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[size_t(i)]);
        const int right = rightmostLight(i);
        if (lines[size_t(i)] == "日本語日本語日本語.txt") {
            EXPECT_GE(right, 108) << "the wide name is drawn up to the cut";
        }
        if (lines[size_t(i)] == "Ελληνικά αρχεία.txt") {
            EXPECT_LT(right, greekWidth);
            EXPECT_GE(right, greekWidth - 3);
        }
    }
    // Each line is pressed and highlighted at the usual pitch.
    for (int i = 0; i < 3; ++i) {
        PressLabelRow(kPitch * i + 6);
        EXPECT_EQ(State().SelectedFile, i);
        ExpectRedOnlyOn(i);
    }
}

TEST_F(ListMagazineTest, PressOnTheBlankLineOfAnEmptyCategoryReadsAMissingName) {
    struct Case {
        int wordX;
        int row;
        bool fails; // else the press goes on to select file 0
        bool menuShown;
    };
    const std::vector<Case> cases = {
        {kAsciiWord, kEmpty, true, false}, // ASCII: the menu is hidden before the name is read
        {kHiresWord, 0, true, false},      // HIRES: likewise
        // MUSIC with an empty playlist never reads the name; the player has nothing to play.
        {kMusicWord, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wordX);
        OpenCategory(c.wordX, c.row);
        TForm1& f = Form();
        ASSERT_TRUE(f.Label2->Visible());
        EXPECT_EQ(f.Label2->Caption(), "");
        EXPECT_EQ(f.Label2->Height(), kPitch);
        ASSERT_GT(f.Label2->Width(), 0) << "one blank wide, so the line can be pressed";
        hp.MoveMouse(kLabelLeft, kLabelTop + 5);
        hp.Press();
        hp.Release();
        if (c.fails) {
            EXPECT_EQ(session.TopDialogText(), "List index out of bounds (0)");
            session.CloseDialog();
        }
        EXPECT_EQ(session.TopDialog(), nullptr);
        EXPECT_EQ(State().SelectedFile, c.fails ? -1 : 0);
        EXPECT_EQ(f.Image23->Visible(), c.menuShown);
    }
}

TEST_F(FileListTest, MusicPressPlaysTheEntryWithTheSamePath) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/g/a.mod", "x");
    dir.Write("MAG/MUSIC/g/b\nc.mod", "x");
    dir.Write("MAG/MUSIC/g/d.mod", "x");
    dir.Write("MAG/MUSIC/g/D.mod", "x"); // differs only in case: listed and played on its own
    dir.MakeDir("MAG/MUSIC/h");
    Start(2);
    ASSERT_EQ(State().MusicCount, 4);
    // Copied in after start-up: listed, but not in the playlist.
    dir.Write("MAG/MUSIC/g/e.mod", "x");
    OpenMusic(0);
    struct Case {
        int line;
        int track;
    };
    // The name with a newline matches its playlist entry byte for byte; the file missing from
    // the playlist leaves the current track as it was.
    for (const Case& c : std::vector<Case>{{3, 3}, {2, 2}, {1, 1}, {0, 0}, {4, 0}}) {
        SCOPED_TRACE(c.line);
        PressLabelRow(kPitch * c.line + 6);
        EXPECT_EQ(State().CurrentTrack, c.track);
        EXPECT_EQ(State().SelectedFile, c.line);
        EXPECT_TRUE(Form().Image23->Visible()); // the menu stays while music plays
        ExpectRedOnlyOn(c.line);
    }

    // With a playlist to search, the blank line of an empty category reads a name that does
    // not exist: the list's index error, and nothing is played or selected.
    PressLabelRow(kPitch + 6);
    const uint32_t started = State().TrackStartTick;
    hp.Advance(50);
    OpenMusic(1);
    ASSERT_EQ(Form().Label2->Caption(), "");
    hp.MoveMouse(kLabelLeft, kLabelTop + 5);
    hp.Press();
    hp.Release();
    EXPECT_EQ(session.TopDialogText(), "List index out of bounds (0)");
    session.CloseDialog();
    EXPECT_EQ(State().CurrentTrack, 1);
    EXPECT_EQ(State().TrackStartTick, started);
    EXPECT_EQ(State().SelectedFile, -1);
}

} // namespace
