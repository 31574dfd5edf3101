// SPDX-License-Identifier: GPL-2.0-or-later
// The page viewer on the real main window: the INFO page placed in the viewing area, scrolled by
// the wheel, the page keys, the held arrow keys and the page thumb, checked on the screen.
#include "support/MagazineFixture.h"
#include "support/PageCodingHooks.h"

#include <filesystem>

using namespace qw;
using namespace qw::testing;

namespace {

constexpr uint32_t kStripe = 0xE0E0E0; // WriteInfoPage's light row every 100 rows
constexpr uint32_t kPageBody = 0x101820;
constexpr int kPanelLeft = 171;
constexpr int kPanelTop = 176;
constexpr int kPanelBottom = 176 + 522; // first row below the viewing area
constexpr int kProbeX = 400;            // a column clear of both corner decorations

uint32_t Rgb(uint32_t argb) {
    return argb & 0xFFFFFF;
}

class PageViewerTest : public MagazineFixture {
protected:
    void StartWithInfoPage(int w, int h) {
        WriteInfoPage(w, h);
        Start();
        ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    }

    int PageTop() { return Form().Image19->Top(); }
    int ThumbTop() { return Form().Image21->Top(); }

    // The screen shows the page with its top at `top`: the first stripe inside the viewing area
    // sits where that scroll offset puts it, with page body just above it.
    void ExpectPageShownAt(int top) {
        int row = 0;
        while (kPanelTop + top + row < kPanelTop + 1)
            row += 100;
        const int y = kPanelTop + top + row;
        ASSERT_LT(y, kPanelBottom);
        EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, y)), kStripe) << "page row " << row;
        EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, y - 1)), kPageBody) << "page row " << row - 1;
    }

    // A press on the page thumb, 4 pixels below its top.
    void GrabThumbWith(MouseButton button) {
        hp.MoveMouse(855, ThumbTop() + 4);
        hp.Press(button);
    }
    void GrabThumb() { GrabThumbWith(mbLeft); }
};

struct LeftCase {
    int width;
    int left;
};

class PageLeftTest : public PageViewerTest, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(PageLeftTest, CentresThePageOnA691PixelLine) {
    StartWithInfoPage(GetParam().width, 600);
    const TImage& page = *Form().Image19;
    EXPECT_TRUE(page.Visible());
    EXPECT_EQ(page.Left(), GetParam().left);
    EXPECT_EQ(page.Top(), 0);
    EXPECT_EQ(page.Width(), GetParam().width);
    EXPECT_EQ(page.Height(), 600);
    // Page column 0 lands on screen column 171 + Left when that is inside the panel; left of it
    // the panel is black. Row 0 is a stripe.
    const int x = kPanelLeft + GetParam().left;
    if (GetParam().left > 0) {
        EXPECT_EQ(Rgb(hp.PixelAt(x, kPanelTop)), kStripe);
        EXPECT_EQ(Rgb(hp.PixelAt(x - 1, kPanelTop)), 0u);
    } else {
        EXPECT_EQ(Rgb(hp.PixelAt(kPanelLeft, kPanelTop)), kStripe);
        EXPECT_EQ(Rgb(hp.PixelAt(kPanelLeft + 680, kPanelTop)), kStripe);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, PageLeftTest,
                         ::testing::Values(LeftCase{681, 5}, LeftCase{600, 45},
                                           LeftCase{800, -54}));

TEST_F(PageViewerTest, WheelAndPageKeysScrollATallPageBetweenItsLimits) {
    StartWithInfoPage(681, 1522);
    // Start-up leaves the thumb at 186 although the page is at its top.
    EXPECT_EQ(ThumbTop(), 186);

    struct Step {
        const char* input;
        int wheelNotches; // 0: key presses instead
        int key;
        int presses;
        unsigned shift;
        int top;
        int thumb;
    };
    const Step steps[] = {
        {"one notch down", -1, 0, 0, 0, -60, 204},
        {"16 more notches, the last clamped", -16, 0, 0, 0, -1000, 612},
        {"one more notch stays at the end", -1, 0, 0, 0, -1000, 612},
        {"15 notches up", 15, 0, 0, 0, -100, 221},
        {"Page Up from -100 stops at the top", 0, VK_PRIOR, 1, 0, 0, 178},
        {"Page Up at the top", 0, VK_PRIOR, 1, 0, 0, 178},
        {"Page Down", 0, VK_NEXT, 1, 0, -210, 269},
        {"Page Down with Ctrl held", 0, VK_NEXT, 1, ssCtrl, -420, 360},
        {"four more Page Downs, the last clamped", 0, VK_NEXT, 4, 0, -1000, 612},
        {"Page Up with Shift and Alt held", 0, VK_PRIOR, 1, ssShift | ssAlt, -790, 521},
        {"notch up", 1, 0, 0, 0, -730, 495},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.input);
        if (s.wheelNotches != 0)
            hp.Wheel(s.wheelNotches);
        for (int i = 0; i < s.presses; ++i) {
            hp.KeyDown(s.key, s.shift);
            hp.KeyUp(s.key, s.shift);
        }
        EXPECT_EQ(PageTop(), s.top);
        EXPECT_EQ(ThumbTop(), s.thumb);
        ExpectPageShownAt(s.top);
    }
}

TEST_F(PageViewerTest, ScrollInputsActOnlyWhileTheViewingAreaIsShown) {
    dir.MakeDir("MAG/HIRES/shots");
    WritePng(dir.Path() + "MAG/HIRES/shots/a.png",
             MakeRaster(100, 100, [](int, int) { return 0xFF336699u; }));
    StartWithInfoPage(681, 1522);
    hp.Wheel(1); // at the top already: only the thumb moves, from its start-up 186
    EXPECT_EQ(PageTop(), 0);
    EXPECT_EQ(ThumbTop(), 178);
    hp.Wheel(-1);
    ASSERT_EQ(PageTop(), -60);

    ClickWord(kHiresWord); // HIRES hides the viewing area and puts the thumb at 178
    ASSERT_FALSE(Form().Panel2->Visible());
    ASSERT_EQ(ThumbTop(), 178);
    hp.Wheel(-1);
    hp.KeyDown(VK_NEXT);
    hp.KeyUp(VK_NEXT);
    hp.KeyDown(VK_DOWN);
    hp.Advance(300);
    EXPECT_FALSE(Form().Timer1.Enabled());
    hp.KeyUp(VK_DOWN);
    EXPECT_EQ(PageTop(), -60);
    EXPECT_EQ(ThumbTop(), 178);

    // The INFO word hides what the sections showed and brings the page back from its top.
    PressCategory(0);
    ASSERT_TRUE(Form().Image23->Visible());
    ASSERT_TRUE(Form().Label2->Visible());
    ClickWord(kInfoWord);
    EXPECT_FALSE(Form().Image23->Visible());
    EXPECT_FALSE(Form().Label2->Visible());
    EXPECT_TRUE(Form().Panel2->Visible());
    EXPECT_EQ(PageTop(), 0);
    ExpectPageShownAt(0);

    OpenCategory(kHiresWord, 0);
    PressLine(0); // the picture
    ASSERT_TRUE(Form().Image8->Visible());
    ClickWord(kInfoWord);
    EXPECT_FALSE(Form().Image8->Visible());
    EXPECT_TRUE(Form().Panel2->Visible());
}

TEST_F(PageViewerTest, WheelPlacesTheThumbEvenWithoutAPage) {
    // No INFO page: start-up stops with its message and the page stays hidden.
    Start();
    ASSERT_NE(session.TopDialog(), nullptr);
    session.CloseDialog();
    ASSERT_FALSE(Form().Image19->Visible());
    EXPECT_EQ(ThumbTop(), 186);
    hp.Wheel(-1);
    EXPECT_EQ(PageTop(), 0);
    EXPECT_EQ(ThumbTop(), 178);
}

// Dragging the thumb: pointer rows (with the grab 4 pixels into the thumb) and where the thumb
// and the page end up after a Timer4 tick.
struct DragRow {
    int pointerY;
    int thumb;
    int top;
};
struct DragCase {
    int pageHeight;
    std::vector<DragRow> rows;
    int topAfterNotchDown; // the wheel's clamp after the drag
    int thumbAfterNotchDown;
};

class PageThumbDragTest : public PageViewerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PageThumbDragTest, ThumbFollowsThePointerAndScrollsThePage) {
    const DragCase& c = GetParam();
    StartWithInfoPage(681, c.pageHeight);
    GrabThumb();
    EXPECT_TRUE(State().PageThumbDragging);
    EXPECT_EQ(State().PageThumbGrabY, 4);
    for (const DragRow& r : c.rows) {
        SCOPED_TRACE("pointer at row " + std::to_string(r.pointerY));
        hp.MoveMouse(855, r.pointerY);
        hp.Advance(12);
        EXPECT_EQ(ThumbTop(), r.thumb);
        EXPECT_EQ(PageTop(), r.top);
    }
    hp.Release();
    EXPECT_FALSE(State().PageThumbDragging);
    EXPECT_FALSE(Form().Timer4.Enabled());
    // Released: the pointer no longer moves anything.
    const int thumb = ThumbTop();
    const int top = PageTop();
    hp.MoveMouse(855, 400);
    hp.Advance(50);
    EXPECT_EQ(ThumbTop(), thumb);
    EXPECT_EQ(PageTop(), top);

    hp.Wheel(-1);
    EXPECT_EQ(PageTop(), c.topAfterNotchDown);
    EXPECT_EQ(ThumbTop(), c.thumbAfterNotchDown);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageThumbDragTest,
                         ::testing::Values(
                             // The drag track (186..682) reaches past the placing scale (178..612):
                             // the lower part scrolls the page past its end.
                             DragCase{1522,
                                      {{190, 186, -18},
                                       {399, 395, -500},
                                       {616, 612, -1000},
                                       {686, 682, -1161},
                                       {100, 186, -18},
                                       {760, 682, -1161}},
                                      -1000,
                                      612},
                             // D = 217: -4.5 and -10.5 go to the even neighbours.
                             DragCase{739, {{191, 187, -4}, {203, 199, -10}}, -70, 318},
                             // A short page is moved upwards by the same share of its range.
                             DragCase{400, {{190, 186, -2}, {686, 682, -142}}, 122, 612},
                             // A page as high as the panel never moves; only the thumb does.
                             DragCase{522, {{190, 186, 0}, {500, 496, 0}, {686, 682, 0}}, 0, 178}),
                         [](const auto& info) {
                             return "Height" + std::to_string(info.param.pageHeight);
                         });

// A tall page of 8-bit RGB rows is handed out with its top rows coded, the others coded in the
// background; a thumb drag to its end at once, with the background held back (as on a busy
// machine) or out of memory, shows the page's last rows at once, and right.
class TallPageTest : public PageViewerTest,
                     public ::testing::WithParamInterface<BackgroundHooks::Kind> {
protected:
    BackgroundHooks hooks{GetParam()};
};

TEST_P(TallPageTest, DraggedToItsEndAtOnceShowsWithoutItsBackground) {
    const int h = 16000;
    WritePngRows(
        dir.Path() + "quartzwell.png", 681, h,
        [](int, int y) { return y % 100 == 0 ? 0xFFE0E0E0u : 0xFF101820u; }, false);
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    GrabThumb();
    hp.MoveMouse(855, 616); // the thumb at the placing scale's end: the page's end at the panel's
    hp.Advance(12);
    hp.Release();
    ASSERT_EQ(PageTop(), 522 - h);
    for (int row = 15500; row < h; row += 100) {
        const int y = kPanelTop + PageTop() + row;
        EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, y)), kStripe) << "page row " << row;
        EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, y - 1)), kPageBody) << "page row " << row - 1;
        EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, y + 1)), kPageBody) << "page row " << row + 1;
    }
    EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, kPanelBottom - 1)), kPageBody) << "the last row";
    // Every row was read without the background.
    EXPECT_EQ(Form().Image19->Picture().Coded()->RowsReady(), 1024);
}

INSTANTIATE_TEST_SUITE_P(Background, TallPageTest,
                         ::testing::Values(BackgroundHooks::HeldBack, BackgroundHooks::OutOfMemory),
                         [](const auto& info) {
                             return info.param == BackgroundHooks::HeldBack ? "HeldBack"
                                                                            : "OutOfMemory";
                         });

TEST_F(PageViewerTest, DraggedPastTheEndShowsBlackBelowThePage) {
    StartWithInfoPage(681, 1522);
    GrabThumb();
    hp.MoveMouse(855, 760);
    hp.Advance(10);
    hp.Release();
    ASSERT_EQ(PageTop(), -1161);
    // The page's last row is 176 - 1161 + 1521 = 536; the panel below it is black.
    EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, 536)), kPageBody);
    EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, 537)), 0u);
    EXPECT_EQ(Rgb(hp.PixelAt(kProbeX, 690)), 0u);
}

struct ShortPageCase {
    int height;
    int endTop;
    int endThumb;
};

class ShortPageTest : public PageViewerTest, public ::testing::WithParamInterface<ShortPageCase> {};

TEST_P(ShortPageTest, EveryMoveLandsOnTheLimitItPointsAt) {
    const ShortPageCase& c = GetParam();
    StartWithInfoPage(681, c.height);
    struct Step {
        const char* input;
        int key; // 0: a wheel notch down, 1: a wheel notch up
        int top;
        int thumb;
    };
    const Step steps[] = {
        {"notch down", 0, c.endTop, c.endThumb},
        {"notch up", 1, 0, 178},
        {"Page Down", VK_NEXT, c.endTop, c.endThumb},
        {"Page Up", VK_PRIOR, 0, 178},
        {"Down held one tick", VK_DOWN, c.endTop, c.endThumb},
        {"Up held one tick", VK_UP, 0, 178},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.input);
        if (s.key == 0 || s.key == 1) {
            hp.Wheel(s.key == 0 ? -1 : 1);
        } else {
            hp.KeyDown(s.key);
            if (s.key == VK_DOWN || s.key == VK_UP)
                hp.Advance(100);
            hp.KeyUp(s.key);
        }
        EXPECT_EQ(PageTop(), s.top);
        EXPECT_EQ(ThumbTop(), s.thumb);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, ShortPageTest,
                         ::testing::Values(ShortPageCase{400, 122, 612},
                                           ShortPageCase{522, 0, 178}),
                         [](const auto& info) {
                             return "Height" + std::to_string(info.param.height);
                         });

TEST_F(PageViewerTest, HeldArrowKeysAccelerateAndReverseAtTheReachedStep) {
    StartWithInfoPage(681, 1522);
    // A tap shorter than Timer1's period: the release stops it before its first tick.
    hp.KeyDown(VK_DOWN);
    hp.Advance(99);
    hp.KeyUp(VK_DOWN);
    hp.Advance(500);
    EXPECT_EQ(PageTop(), 0);
    EXPECT_EQ(ThumbTop(), 186); // no tick ever placed it

    struct Step {
        const char* input;
        int keyDown;     // 0: none
        int autoRepeats; // keyDown comes as this many auto-repeats queued at once (0: a press)
        int keyUp;       // 0: none
        uint32_t advanceMs;
        int top;
        int step;
    };
    const Step steps[] = {
        {"Down held one second: 1+2+...+10", VK_DOWN, 0, 0, 1000, -55, 10},
        {"auto-repeat keeps the step", VK_DOWN, 3, 0, 100, -66, 11},
        {"Up while Down is held reverses at step 12", VK_UP, 0, 0, 100, -54, 12},
        {"and goes on accelerating", 0, 0, 0, 100, -41, 13},
        {"releasing either key stops", 0, 0, VK_DOWN, 500, -41, 13},
        {"a new press starts from step 1", VK_DOWN, 0, 0, 100, -42, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.input);
        if (s.keyDown && s.autoRepeats)
            hp.PushBurst(std::vector<InputEvent>(
                size_t(s.autoRepeats),
                HeadlessPlatform::KeyEvent(InputEvent::Type::KeyDown, s.keyDown, true)));
        else if (s.keyDown)
            hp.KeyDown(s.keyDown);
        if (s.keyUp)
            hp.KeyUp(s.keyUp);
        hp.Advance(s.advanceMs);
        EXPECT_EQ(PageTop(), s.top);
        EXPECT_EQ(State().ScrollStep, s.step);
    }
    hp.KeyUp(VK_DOWN);
    EXPECT_EQ(ThumbTop(), 178 + 18); // 42 / 1000 * 434 = 18.2
    ExpectPageShownAt(-42);
}

// Any button's press captures the pointer: a drag with the right or middle button ends when
// that button is released, wherever the pointer then is.
TEST_F(PageViewerTest, ThumbDragsWithOtherButtonsEndOnReleaseOffTheThumb) {
    StartWithInfoPage(681, 1522);
    for (auto [button, pointerY] : {std::pair{mbRight, 400}, {mbMiddle, 250}}) {
        SCOPED_TRACE(pointerY);
        GrabThumbWith(button);
        hp.MoveMouse(600, pointerY); // off the thumb, over the page
        hp.Advance(12);
        EXPECT_EQ(ThumbTop(), pointerY - 4);
        hp.Release(button);
        EXPECT_FALSE(State().PageThumbDragging);
        EXPECT_FALSE(Form().Timer4.Enabled());
        const int top = PageTop();
        hp.MoveMouse(600, 600);
        hp.Advance(50);
        EXPECT_EQ(ThumbTop(), pointerY - 4);
        EXPECT_EQ(PageTop(), top);
    }
}

TEST_F(PageViewerTest, ThumbPlacedFromThePageRoundsHalvesToEven) {
    StartWithInfoPage(681, 1390); // D = 868: each pixel of scroll is half a pixel of thumb
    hp.KeyDown(VK_DOWN);
    hp.Advance(100);
    EXPECT_EQ(PageTop(), -1);
    EXPECT_EQ(ThumbTop(), 178); // 0.5 rounds to 0
    hp.Advance(100);
    EXPECT_EQ(PageTop(), -3);
    EXPECT_EQ(ThumbTop(), 180); // 1.5 rounds to 2
    hp.KeyUp(VK_DOWN);
}

TEST_F(PageViewerTest, ArrowScrollGoesOnBehindAHiddenViewingArea) {
    StartWithInfoPage(681, 1522);
    hp.KeyDown(VK_DOWN);
    hp.Advance(100);
    ASSERT_EQ(PageTop(), -1);
    // HIRES opens while the key is held: the hidden page and the thumb go on moving.
    ClickWord(kHiresWord);
    ASSERT_FALSE(Form().Panel2->Visible());
    ASSERT_EQ(ThumbTop(), 178);
    hp.Advance(200);
    EXPECT_EQ(PageTop(), -6);
    EXPECT_EQ(ThumbTop(), 178 + 3); // 6 / 1000 * 434 = 2.6
    hp.KeyUp(VK_SPACE);
    hp.Advance(300);
    EXPECT_EQ(PageTop(), -6);
}

class InfoWordTest : public PageViewerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InfoWordTest, ShowsTheInfoPageFromItsTopOrReportsItMissing) {
    const bool missing = GetParam();
    StartWithInfoPage(681, 1522);
    hp.Wheel(-3);
    ASSERT_EQ(PageTop(), -180);
    ASSERT_EQ(ThumbTop(), 256);
    const std::string path = dir.Path() + "quartzwell.png";
    if (missing)
        std::filesystem::remove(path);

    ClickWord(kInfoWord);

    EXPECT_EQ(State().CurrentSection, SectionInfo);
    EXPECT_TRUE(Form().Panel2->Visible());
    // Either way the earlier page stands at its top.
    EXPECT_EQ(PageTop(), 0);
    EXPECT_EQ(Form().Image19->Height(), 1522);
    if (missing) {
        EXPECT_EQ(session.TopDialogText(), "Cannot open file " + path + ".");
        session.CloseDialog();
        EXPECT_EQ(ThumbTop(), 256); // the handler ended before placing the thumb
    } else {
        EXPECT_EQ(session.TopDialog(), nullptr);
        EXPECT_EQ(ThumbTop(), 178);
    }
    ExpectPageShownAt(0);
}

INSTANTIATE_TEST_SUITE_P(Page, InfoWordTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Missing" : "Present"; });

TEST_F(PageViewerTest, PageTallerThanAnyPictureOpensAndScrollsToEveryPart) {
    // Far over the 16384 rows a picture may have. Each row's number is written into four of
    // its columns, clear of the corner decorations, so the screen tells exactly which rows are
    // in view.
    constexpr int kHeight = 40000;
    constexpr int kNumberColumn = 300;
    const std::string path = dir.MakeDir("MAG/ASCII/tall") + "/page.png";
    WritePngRows(path, 681, kHeight, [](int x, int y) {
        if (x >= kNumberColumn && x < kNumberColumn + 4)
            return 0xFF000000u | uint32_t(y);
        return y % 100 == 0 ? 0xFFE0E0E0u : 0xFF101820u;
    });
    std::filesystem::create_directories(dir.Path() + "MAG/HIRES/tall");
    std::filesystem::copy_file(path, dir.Path() + "MAG/HIRES/tall/page.png");
    StartWithInfoPage(681, 1522);
    auto openFirstFile = [&](int word) {
        OpenCategory(word, 0); // the only category
        PressLine(0);          // its only file
    };
    auto rowShownAt = [&](int screenY) {
        return int(Rgb(hp.PixelAt(kPanelLeft + 5 + kNumberColumn + 1, screenY)));
    };

    openFirstFile(kAsciiWord);
    ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    ASSERT_EQ(Form().Image19->Height(), kHeight);
    const int end = 522 - kHeight;

    struct Step {
        const char* input;
        int pointerY; // a thumb drag to this row; 0: none
        int wheelNotches;
        int top;
    };
    const Step steps[] = {
        {"opened at its top", 0, 0, 0},
        {"thumb dragged to the middle of its scale", 395 + 4, 0, -(kHeight - 522) / 2},
        {"a notch further", 0, -1, -(kHeight - 522) / 2 - 60},
        {"thumb dragged to the end of its track, then a notch", 682 + 4, -1, end},
        {"a notch back", 0, 1, end + 60},
        {"a notch to the end again", 0, -1, end},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.input);
        if (s.pointerY) {
            GrabThumb();
            hp.MoveMouse(855, s.pointerY);
            hp.Advance(12);
            hp.Release();
        }
        if (s.wheelNotches)
            hp.Wheel(s.wheelNotches);
        ASSERT_EQ(PageTop(), s.top);
        EXPECT_EQ(rowShownAt(kPanelTop), -s.top);
        EXPECT_EQ(rowShownAt(kPanelBottom - 1), -s.top + 521);
        ExpectPageShownAt(s.top);
    }
    EXPECT_EQ(rowShownAt(kPanelBottom - 1), kHeight - 1);
    EXPECT_EQ(ThumbTop(), 612);

    // In the picture box the same file is a picture, and too large for one.
    openFirstFile(kHiresWord);
    EXPECT_EQ(session.TopDialogText(), "Picture is too large (681x40000)");
}

} // namespace
