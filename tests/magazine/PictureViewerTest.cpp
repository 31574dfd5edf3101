// SPDX-License-Identifier: GPL-2.0-or-later
// The picture viewer on the real main window: HIRES pictures fitted to the 640x473 box, stepped
// with the arrow keys, and the full-screen view, checked on the screen's pixels.
#include "pictures/PictureLoader.h"
#include "support/MagazineFixture.h"
#include "system/Exception.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

using namespace qw;
using namespace qw::testing;

namespace {

// Every picture pixel tells where in its picture it comes from: red and green hold the low
// bits of x and y, blue the high bits with its top bit set, so no pixel is black.
uint32_t Where(int x, int y) {
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x80u |
           uint32_t(x >> 8) << 3 | uint32_t(y >> 8);
}
std::optional<Point> WhereFrom(uint32_t argb) {
    const uint32_t b = argb & 0xFF;
    if (!(b & 0x80))
        return std::nullopt;
    return Point{int((argb >> 16) & 0xFF) | int((b >> 3) & 7) << 8,
                 int((argb >> 8) & 0xFF) | int(b & 7) << 8};
}

// A screen pixel and what should show there: picture pixel (x, y), or, with x < 0, no picture.
struct Probe {
    int screenX;
    int screenY;
    int x;
    int y;
};
constexpr int kNothing = -1;

class PictureViewerTest : public MagazineFixture {
protected:
    void WritePicture(const std::string& name, int w, int h) {
        dir.MakeDir("MAG/HIRES/shots");
        WritePng(dir.Path() + "MAG/HIRES/shots/" + name, MakeRaster(w, h, Where));
    }
    std::string PicturePath(const std::string& name) {
        return dir.Path() + "MAG/HIRES/shots/" + name;
    }

    void StartMagazine() {
        WriteInfoPage();
        Start();
        ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    }

    // As a reader does: the HIRES word, the first category, then the name on list line `line`.
    void OpenPicture(int line) {
        OpenCategory(kHiresWord, 0);
        PressLine(line);
        ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
        ASSERT_EQ(State().SelectedFile, line);
    }

    // The file list's lines that carry the red highlight.
    std::vector<int> RedLines() {
        std::vector<int> lines;
        for (int line = 0; line < 12; ++line) {
            int red = 0;
            // Rows 1..12 of the line: its first row may hold the line above's extra red row.
            for (int y = 1; y < kPitch; ++y)
                for (int x = 868; x < 985; ++x)
                    red += (hp.PixelAt(x, kLabelTop + kPitch * line + y) & 0xFFFFFF) == 0xFF0000;
            if (red > 10)
                lines.push_back(line);
        }
        return lines;
    }

    void ExpectProbes(const std::vector<Probe>& probes) {
        for (const Probe& p : probes) {
            SCOPED_TRACE("screen " + std::to_string(p.screenX) + "," + std::to_string(p.screenY));
            const uint32_t shown = hp.PixelAt(p.screenX, p.screenY);
            if (p.x == kNothing) {
                EXPECT_EQ(WhereFrom(shown), std::nullopt);
                continue;
            }
            const std::optional<Point> from = WhereFrom(shown);
            ASSERT_TRUE(from.has_value()) << std::hex << shown;
            EXPECT_EQ(from->x, p.x);
            EXPECT_EQ(from->y, p.y);
        }
    }

    void ExpectBox() {
        const TImage& box = *Form().Image8;
        EXPECT_TRUE(box.Visible());
        EXPECT_EQ(Rect::FromSize(box.Left(), box.Top(), box.Width(), box.Height()),
                  Rect::FromSize(176, 176, 640, 473));
        EXPECT_FALSE(box.AutoSize());
        EXPECT_FALSE(box.Stretch());
    }
};

TEST_F(PictureViewerTest, FitsEachPictureToTheBoxAndStepsWithWrap) {
    WritePicture("a.png", 640, 473);
    WritePicture("b.png", 1024, 768);
    WritePicture("c.png", 320, 240);
    WritePicture("d.png", 1024, 768);
    WritePicture("e.png", 700, 300);
    StartMagazine();
    OpenPicture(0);

    struct Step {
        const char* what;
        int key; // 0: the picture just opened
        int selected;
        bool center;
        std::vector<Probe> probes;
    };
    const Step steps[] = {
        {"640x473 fills the box and leaves Center off",
         0,
         0,
         false,
         {{176, 176, 0, 0}, {815, 648, 639, 472}}},
        {"1024x768 is cut at the right and bottom",
         VK_DOWN,
         1,
         false,
         {{176, 176, 0, 0}, {815, 648, 639, 472}}},
        {"320x240 switches Center on: margins 160 and 116",
         VK_DOWN,
         2,
         true,
         {{336, 292, 0, 0},
          {335, 292, kNothing, 0},
          {336, 291, kNothing, 0},
          {655, 531, 319, 239},
          {656, 531, kNothing, 0},
          {655, 532, kNothing, 0}}},
        {"1024x768 again, now centred at -192,-147",
         VK_DOWN,
         3,
         true,
         {{176, 176, 192, 147}, {815, 648, 831, 619}}},
        {"700x300: width cut, height raised, drawn at -30,86",
         VK_DOWN,
         4,
         true,
         {{176, 262, 30, 0},
          {176, 261, kNothing, 0},
          {815, 561, 669, 299},
          {815, 562, kNothing, 0}}},
        {"Down on the last wraps to the first", VK_DOWN, 0, true, {{176, 176, 0, 0}}},
        {"Up on the first wraps to the last", VK_UP, 4, true, {{176, 262, 30, 0}}},
        {"Up steps back", VK_UP, 3, true, {{176, 176, 192, 147}}},
        {"Space reloads the same picture", VK_SPACE, 3, true, {{176, 176, 192, 147}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.key != 0) {
            hp.KeyDown(s.key);
            hp.KeyUp(s.key);
        }
        EXPECT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
        EXPECT_EQ(State().SelectedFile, s.selected);
        ExpectBox();
        EXPECT_EQ(Form().Image8->Center(), s.center);
        ExpectProbes(s.probes);
        EXPECT_EQ(RedLines(), std::vector<int>{s.selected}); // the highlight follows
    }
}

// Either side alone, short of the box, switches Center on for a first picture.
struct FirstPictureCase {
    int width;
    int height;
    std::vector<Probe> probes;
};

class FirstPictureTest : public PictureViewerTest,
                         public ::testing::WithParamInterface<FirstPictureCase> {};

TEST_P(FirstPictureTest, OneShortSideCentresThePicture) {
    WritePicture("a.png", GetParam().width, GetParam().height);
    StartMagazine();
    OpenPicture(0);
    ExpectBox();
    EXPECT_TRUE(Form().Image8->Center());
    ExpectProbes(GetParam().probes);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FirstPictureTest,
    ::testing::Values(
        // Width cut to 640, height raised: drawn at -30,86.
        FirstPictureCase{700, 300, {{176, 262, 30, 0}, {176, 261, kNothing, 0}}},
        // Width raised, height cut to 473: drawn at 20,-13.
        FirstPictureCase{600, 500, {{196, 176, 0, 13}, {195, 176, kNothing, 0}}}),
    [](const auto& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

// A picture takes long to decode, and the keyboard repeats faster: repeats queued behind a
// step must not become steps of their own, or the box runs on after the key is released.
TEST_F(PictureViewerTest, HeldKeyStepsAtTheViewersPaceAndStopsOnRelease) {
    for (char name = 'a'; name <= 'j'; ++name)
        WritePicture(std::string(1, name) + ".png", 64, 48);
    StartMagazine();
    OpenPicture(0);
    const InputEvent repeat = HeadlessPlatform::KeyEvent(InputEvent::Type::KeyDown, VK_DOWN, true);
    std::vector<InputEvent> held(7, repeat);
    held[0].repeat = false; // the press, then six repeats while its picture decodes
    hp.PushBurst(held);
    EXPECT_EQ(State().SelectedFile, 2) << "the press and one repeat";
    std::vector<InputEvent> released(6, repeat);
    released.push_back(HeadlessPlatform::KeyEvent(InputEvent::Type::KeyUp, VK_DOWN));
    hp.PushBurst(released);
    EXPECT_EQ(State().SelectedFile, 2) << "nothing after the release";
    EXPECT_EQ(RedLines(), std::vector<int>{2});
}

// After a picture shows, its neighbours are read ahead, so that a step shows at once; a spare
// is taken only while its file is unchanged, and a neighbour that fails still fails at its step.
class PictureSparesTest : public PictureViewerTest {
protected:
    void WriteSolid(const std::string& name, uint32_t rgb) {
        dir.MakeDir("MAG/HIRES/shots");
        WritePng(PicturePath(name),
                 MakeRaster(640, 473, [rgb](int, int) { return 0xFF000000u | rgb; }));
    }
    uint32_t BoxColour() { return hp.PixelAt(500, 400) & 0xFFFFFF; }
    // The spares wanted once the reads under way have ended, by file name.
    std::vector<std::string> Spares() {
        PicturesAhead().WaitUntilSettled();
        EXPECT_LE(PicturesAhead().PlacesTaken(), 2u);
        std::vector<std::string> names;
        for (const std::string& path : PicturesAhead().Wanted()) {
            EXPECT_TRUE(PicturesAhead().Holds(path)) << path;
            names.push_back(path.substr(path.rfind('/') + 1));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void Press(int key) {
        hp.KeyDown(key);
        hp.KeyUp(key);
    }
    using Names = std::vector<std::string>;
};

TEST_F(PictureSparesTest, StepsTakeSparesOnlyWhileTheirFilesAreUnchanged) {
    WriteSolid("a.png", 0x101010);
    WriteSolid("b.png", 0x202020);
    WriteSolid("c.png", 0x303030);
    WriteSolid("d.png", 0x404040);
    WriteSolid("e.png", 0x505050);
    StartMagazine();
    OpenPicture(0);
    EXPECT_EQ(Spares(), (Names{"b.png", "e.png"})) << "the next and the previous, wrapping";

    WriteSolid("b.png", 0x2A2A2A); // rewritten after it was read ahead
    Press(VK_DOWN);
    EXPECT_EQ(BoxColour(), 0x2A2A2Au) << "the file as it is now, not the spare";
    EXPECT_EQ(Spares(), (Names{"a.png", "c.png"}));

    Press(VK_DOWN); // a second step the same way reads on that way
    EXPECT_EQ(BoxColour(), 0x303030u);
    EXPECT_EQ(Spares(), (Names{"d.png", "e.png"}));
    EXPECT_FALSE(PicturesAhead().Holds(PicturePath("c.png"))) << "taken, not kept";

    std::filesystem::remove(PicturePath("d.png")); // deleted after it was read ahead
    hp.KeyDown(VK_DOWN);
    EXPECT_EQ(session.TopDialogText(), "Cannot open file " + PicturePath("d.png") + ".");
    session.CloseDialog();
    hp.KeyUp(VK_DOWN);
    EXPECT_EQ(State().SelectedFile, 3);
    EXPECT_EQ(BoxColour(), 0x303030u);

    Press(VK_DOWN);
    EXPECT_EQ(BoxColour(), 0x505050u);
    Press(VK_UP); // a turn reads on both sides again
    EXPECT_EQ(State().SelectedFile, 3);
    EXPECT_EQ(Spares(), (Names{"c.png", "e.png"}));
}

TEST_F(PictureSparesTest, AFailingNeighbourBringsItsOwnMessageAtItsStep) {
    WriteSolid("a.png", 0x101010);
    dir.Write("MAG/HIRES/shots/b.png", "\x89PNG\r\n\x1a\n and no more");
    dir.Write("MAG/HIRES/shots/c.txt", "not a picture");
    std::string damaged;
    try {
        LoadPictureFile(PicturePath("b.png"));
    } catch (const Exception& e) {
        damaged = e.what();
    }
    ASSERT_FALSE(damaged.empty());
    StartMagazine();
    OpenPicture(0);
    PicturesAhead().WaitUntilSettled();
    EXPECT_EQ(PicturesAhead().PlacesTaken(), 0u) << "failures hold nothing";
    hp.KeyDown(VK_DOWN);
    EXPECT_EQ(session.TopDialogText(), TApplication::ErrorBoxText(damaged));
    session.CloseDialog();
    hp.KeyUp(VK_DOWN);
    hp.KeyDown(VK_DOWN);
    EXPECT_EQ(session.TopDialogText(), "Unknown picture file extension (.txt)");
    session.CloseDialog();
    hp.KeyUp(VK_DOWN);
    EXPECT_EQ(State().SelectedFile, 2);
    EXPECT_EQ(BoxColour(), 0x101010u);
}

TEST_F(PictureSparesTest, SparesGoWhenTheCategoryOrSectionChanges) {
    WriteSolid("a.png", 0x101010);
    WriteSolid("b.png", 0x202020);
    WriteSolid("c.png", 0x303030);
    dir.MakeDir("MAG/HIRES/zoo");
    WritePng(dir.Path() + "MAG/HIRES/zoo/z.png",
             MakeRaster(8, 8, [](int, int) { return 0xFF00FF00u; }));
    WriteInfoPage();
    Start();
    struct Leave {
        const char* what;
        std::function<void()> act;
    };
    const Leave leaves[] = {
        {"another category",
         [&] {
             hp.MoveMouse(440, 166);
             hp.Click(440, 166); // HIRES again shows the menu over the box
             OnProgram([&] { PicturesAhead().Start(PicturePath("b.png")); });
             hp.MoveMouse(196, 192 + 32); // the second category
             hp.Press();
             hp.Release();
         }},
        {"a section",
         [&] {
             hp.MoveMouse(375, 166);
             hp.Click(375, 166);
         }},
        {"the INFO page",
         [&] {
             hp.MoveMouse(500, 166);
             hp.Click(500, 166);
         }},
    };
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.what);
        OpenPicture(0);
        EXPECT_EQ(Spares(), (Names{"b.png", "c.png"}));
        leave.act();
        EXPECT_TRUE(PicturesAhead().Wanted().empty());
        PicturesAhead().WaitUntilSettled();
        EXPECT_EQ(PicturesAhead().PlacesTaken(), 0u);
    }
}

TEST_F(PictureViewerTest, SpaceShowsTheFileAsItIsNowOnDisk) {
    WritePicture("a.png", 320, 240);
    StartMagazine();
    OpenPicture(0);
    ExpectProbes({{336, 292, 0, 0}});
    WritePicture("a.png", 640, 473); // replaced behind the viewer's back
    hp.KeyDown(VK_SPACE);
    hp.KeyUp(VK_SPACE);
    EXPECT_EQ(Form().Image8->Picture().Width(), 640);
    ExpectProbes({{176, 176, 0, 0}, {815, 648, 639, 472}});
}

TEST_F(PictureViewerTest, FailedLoadsKeepThePreviousPictureAtItsOwnSize) {
    WritePicture("a.png", 800, 500);
    WritePicture("b.png", 320, 240);
    WritePicture("c.png", 320, 240);
    dir.Write("MAG/HIRES/shots/notes.txt", "not a picture");
    StartMagazine();
    OpenPicture(0);
    std::filesystem::remove(PicturePath("a.png"));
    std::filesystem::remove(PicturePath("b.png"));

    struct Step {
        const char* what;
        int key;
        std::string message; // "" when the load succeeds
        int selected;
        bool autoSize;
        int boxWidth;
        int boxHeight;
        std::vector<Probe> probes;
    };
    // AutoSize is switched back on before a load fails, so the box then shows the previous
    // picture uncut at its own size, larger or smaller than 640x473.
    const Step steps[] = {
        {"Space on a deleted file",
         VK_SPACE,
         "Cannot open file " + PicturePath("a.png") + ".",
         0,
         true,
         800,
         500,
         {{176 + 700, 176 + 490, 700, 490}}},
        {"Down onto a deleted file keeps the step",
         VK_DOWN,
         "Cannot open file " + PicturePath("b.png") + ".",
         1,
         true,
         800,
         500,
         {{176 + 700, 176 + 490, 700, 490}}},
        {"the next Down steps on from there", VK_DOWN, "", 2, false, 640, 473, {{336, 292, 0, 0}}},
        {"a file no decoder claims",
         VK_DOWN,
         "Unknown picture file extension (.txt)",
         3,
         true,
         320,
         240,
         {{176, 176, 0, 0}, {495, 415, 319, 239}, {496, 415, kNothing, 0}}},
        {"Down wraps to the first, still missing",
         VK_DOWN,
         "Cannot open file " + PicturePath("a.png") + ".",
         0,
         true,
         320,
         240,
         {{176, 176, 0, 0}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        hp.KeyDown(s.key);
        EXPECT_EQ(session.TopDialogText(), s.message);
        session.CloseDialog();
        hp.KeyUp(s.key);
        EXPECT_EQ(State().SelectedFile, s.selected);
        const TImage& box = *Form().Image8;
        EXPECT_TRUE(box.Visible());
        EXPECT_EQ(box.AutoSize(), s.autoSize);
        EXPECT_EQ(box.Width(), s.boxWidth);
        EXPECT_EQ(box.Height(), s.boxHeight);
        ExpectProbes(s.probes);
    }
}

struct FullScreenCase {
    int width;
    int height;
    std::vector<Probe> picture; // where the picture lands on the screen
    std::vector<Point> black;   // the black panel around it
};

class FullScreenTest : public PictureViewerTest,
                       public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreenTest, ShowsItsOwnCopyCentredOnBlack) {
    const FullScreenCase& c = GetParam();
    WritePicture("a.png", c.width, c.height);
    WritePicture("b.png", 320, 240);
    StartMagazine();
    OpenPicture(0);
    hp.Click(500, 400);
    ASSERT_TRUE(Form().Panel1->Visible());
    const TPanel& panel = *Form().Panel1;
    const TImage& full = *Form().Image18;
    EXPECT_EQ(Rect::FromSize(panel.Left(), panel.Top(), panel.Width(), panel.Height()),
              Rect::FromSize(0, 0, 1024, 768));
    EXPECT_EQ(Rect::FromSize(full.Left(), full.Top(), full.Width(), full.Height()),
              Rect::FromSize(0, 0, 1024, 768));
    auto expectView = [&] {
        ExpectProbes(c.picture);
        for (Point p : c.black)
            EXPECT_EQ(hp.PixelAt(p.x, p.y), 0xFF000000u) << p.x << "," << p.y;
    };
    expectView();

    // Down steps the box behind the view; the view keeps the picture it copied.
    hp.KeyDown(VK_DOWN);
    hp.KeyUp(VK_DOWN);
    EXPECT_EQ(State().SelectedFile, 1);
    EXPECT_EQ(Form().Image8->Picture().Width(), 320);
    EXPECT_EQ(full.Picture().Width(), c.width);
    expectView();
    // The highlight drawn behind the view stays behind it: no red on the full-screen picture.
    EXPECT_EQ(RedLines(), std::vector<int>{});

    // A click on the picture closes the view and uncovers the stepped box, and the highlight
    // on the stepped file's line.
    hp.Click(500, 400);
    EXPECT_FALSE(Form().Panel1->Visible());
    ExpectBox();
    ExpectProbes({{336, 292, 0, 0}, {655, 531, 319, 239}});
    EXPECT_EQ(RedLines(), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FullScreenTest,
    ::testing::Values(
        // Margins of 112 left and right, 84 top and bottom.
        FullScreenCase{800,
                       600,
                       {{112, 84, 0, 0}, {911, 683, 799, 599}, {512, 384, 400, 300}},
                       {{111, 84}, {112, 83}, {912, 683}, {911, 684}, {0, 0}, {1023, 767}}},
        // Cut equally on both sides: drawn at -488,-366.
        FullScreenCase{
            2000, 1500, {{0, 0, 488, 366}, {1023, 767, 1511, 1133}, {512, 384, 1000, 750}}, {}}),
    [](const auto& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST_F(PictureViewerTest, BoxOpensNoFullScreenViewOutsideHires) {
    WritePicture("a.png", 800, 600);
    StartMagazine();
    OpenPicture(0);
    // No reader's road leaves the box shown outside HIRES; the section is set directly.
    OnProgram([&] { State().CurrentSection = SectionAscii; });
    hp.Click(500, 400);
    EXPECT_FALSE(Form().Panel1->Visible());
    EXPECT_EQ(Form().Image18->Picture().Width(), 0);
    ExpectProbes({{176, 176, 0, 0}, {815, 648, 639, 472}});
}

} // namespace

// A JPEG far larger than the screen is held only in the parts the screen can show, and every
// view of it shows exactly what the whole picture would: the box before and after centring, the
// full-screen view, and the box at the picture's own size after a failed load.
TEST_F(PictureViewerTest, AJpegLargerThanTheScreenShowsAsIfHeldWhole) {
    constexpr int kW = 3001, kH = 2401; // odd sizes: centring truncates
    dir.MakeDir("MAG/HIRES/shots");
    WriteJpeg(PicturePath("a_big.jpg"), MakeRaster(kW, kH, Where), 90);
    WritePicture("b_small.png", 320, 240);
    dir.Write("MAG/HIRES/shots/c_notes.txt", "not a picture");
    const Raster whole = LoadPictureFile(PicturePath("a_big.jpg")).raster;
    ASSERT_EQ(whole.width, kW);
    StartMagazine();

    // Screen pixels against the whole picture's, the picture's (0,0) at screen (ox, oy).
    auto expectShown = [&](const char* what, int ox, int oy, Rect screen) {
        SCOPED_TRACE(what);
        int differing = 0;
        for (int y = screen.top; y < screen.bottom; y += 7)
            for (int x = screen.left; x < screen.right; x += 7)
                differing += hp.PixelAt(x, y) != whole.At(x - ox, y - oy);
        for (Point p : {Point{screen.left, screen.top}, Point{screen.right - 1, screen.bottom - 1}})
            differing += hp.PixelAt(p.x, p.y) != whole.At(p.x - ox, p.y - oy);
        EXPECT_EQ(differing, 0);
    };
    // The box above the frame decoration drawn over its lower left corner (from row 606).
    const Rect box = {176, 176, 816, 606};
    const Rect screen = Rect::FromSize(0, 0, 1024, 768);

    OpenPicture(0);
    const PartialRaster* held = Form().Image8->Picture().Parts();
    ASSERT_NE(held, nullptr);
    size_t pixels = 0;
    for (const RasterPart& part : held->parts)
        pixels += size_t(part.raster.width) * size_t(part.raster.height);
    EXPECT_LE(pixels, size_t(848 * 592 + 1024 * 768)) << "more than the screen can show";
    expectShown("the box, not yet centred", 176, 176, box);

    hp.Click(500, 400);
    ASSERT_TRUE(Form().Panel1->Visible());
    expectShown("full screen", (1024 - kW) / 2, (768 - kH) / 2, screen);
    hp.Click(500, 400);

    for (int key : {VK_DOWN, VK_UP}) { // centring goes on at the small picture
        hp.KeyDown(key);
        hp.KeyUp(key);
    }
    ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    expectShown("the box, centred", 176 + (640 - kW) / 2, 176 + (473 - kH) / 2, box);

    hp.KeyDown(VK_UP); // wraps to the file no decoder claims
    EXPECT_EQ(session.TopDialogText(), "Unknown picture file extension (.txt)");
    session.CloseDialog();
    hp.KeyUp(VK_UP);
    EXPECT_TRUE(Form().Image8->AutoSize());
    // Past the box's usual right edge, as far as the viewing area goes.
    expectShown("the box at the picture's own size", 176, 176, {176, 176, 852, 606});
}
