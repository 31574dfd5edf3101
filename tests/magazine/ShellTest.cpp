// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, closing and the display mode, through the real main window on the headless machine.
#include "support/MagazineFixture.h"

#include "support/ModuleFiles.h"
#include "toolkit/MessageDialog.h"

using namespace qw;
using namespace qw::testing;

namespace {

class ShellTest : public MagazineFixture {
protected:
    // A box that start-up opens before the main window is shown is seen, alone on a black
    // screen, centred on the 1024x768 picture (not on the 1280x1024 desktop).
    void ExpectStartUpBoxSeen() {
        MessageDialog* box = session.TopDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(hp.ScreenShown());
        EXPECT_FALSE(Form().Visible());
        const Rect r = box->ScreenRect();
        EXPECT_EQ(r.left, (1024 - r.Width()) / 2);
        EXPECT_EQ(r.top, (768 - r.Height()) / 2);
        const Framebuffer screen = hp.Screenshot();
        int lit = 0;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                if (!r.Contains({x, y}) && (screen.At(x, y) & 0xFFFFFF) != 0)
                    ++lit;
        EXPECT_EQ(lit, 0) << "pixels lit outside the box";
        EXPECT_EQ(screen.At(r.left + 4, r.top + 4), 0xFF0A246Au) << "the caption bar";
        const Rect ok = box->OkButtonRect();
        EXPECT_TRUE(r.Contains({ok.left, ok.top}) && r.Contains({ok.right - 1, ok.bottom - 1}));
        EXPECT_EQ(screen.At(ok.left, ok.top), 0xFF000000u) << "the OK button's frame";
        EXPECT_EQ(screen.At(ok.left + 3, ok.top + 3), 0xFFF4F3EEu) << "the OK button's face";
    }
};

TEST_F(ShellTest, StartsWithItsStateAndSwitchesTheDisplayWhenShown) {
    WriteInfoPage();
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr);
    const MagazineState& m = State();
    EXPECT_EQ(m.SavedScreenWidth, 1280);
    EXPECT_EQ(m.SavedScreenHeight, 1024);
    EXPECT_EQ(m.SavedRefreshRate, 60);
    EXPECT_EQ(m.CurrentSection, 0);
    EXPECT_EQ(m.RenderedListTop, -1);
    EXPECT_EQ(m.SelectedFile, 666);
    EXPECT_TRUE(m.AutoAdvance);
    EXPECT_FALSE(m.Paused);
    EXPECT_FALSE(m.RepeatTrack);
    EXPECT_EQ(m.MusicCount, 0);
    EXPECT_EQ(m.CurrentTrack, 0);
    EXPECT_EQ(hp.ModeRequests(), (std::vector<DisplayMode>{{1024, 768, 60}}));
    EXPECT_TRUE(hp.ScreenShown());
    TForm1& f = Form();
    EXPECT_EQ(Rect::FromSize(f.Left(), f.Top(), f.ClientWidth(), f.ClientHeight()),
              Rect::FromSize(0, 0, 1024, 768));
    EXPECT_EQ(f.Caption, "Quartzwell 2006");
    EXPECT_EQ(Application->Title, "Quartzwell");
    EXPECT_TRUE(hp.AudioOpen());
    // The skin is on the screen: the background's black viewing area under the page viewer.
    EXPECT_EQ(hp.PixelAt(171, 176) & 0xFFFFFF, 0u);
}

class MissingInfoPageTest : public ShellTest, public ::testing::WithParamInterface<bool> {};

// The INFO page is the first thing start-up loads: without it the rest of start-up is skipped
// (no playlist, no audio, no track), yet the window opens and the magazine can be browsed.
TEST_P(MissingInfoPageTest, StartUpStopsAtItsMessageAndTheWindowStillOpens) {
    const bool withMusic = GetParam();
    if (withMusic)
        dir.Write("MAG/MUSIC/chip/a.mod", "x");
    Start();
    ASSERT_NE(session.TopDialog(), nullptr);
    ExpectStartUpBoxSeen();
    EXPECT_TRUE(hp.ModeRequests().empty());
    EXPECT_EQ(session.TopDialogText(), "Cannot open file " + dir.Path() + "quartzwell.png.");
    EXPECT_EQ(session.TopDialog()->Caption, "Quartzwell");
    EXPECT_EQ(session.TopDialog()->DialogIcon(), MessageDialog::Icon::Stop);
    hp.Advance(500); // the watch already ticks behind the box, with nothing to play
    ASSERT_NE(session.TopDialog(), nullptr);
    session.CloseDialog();
    ASSERT_EQ(session.TopDialog(), nullptr);

    EXPECT_TRUE(hp.ScreenShown());
    EXPECT_FALSE(hp.Finished());
    EXPECT_EQ(hp.ModeRequests(), (std::vector<DisplayMode>{{1024, 768, 60}}));
    const MagazineState& m = State();
    EXPECT_EQ(m.MusicCount, 0);
    EXPECT_TRUE(m.MusicItems.empty());
    EXPECT_EQ(m.CurrentTrack, 0);
    EXPECT_FALSE(hp.AudioOpen());
    TForm1& f = Form();
    EXPECT_TRUE(f.Panel2->Visible());
    EXPECT_FALSE(f.Image19->Visible());
    EXPECT_EQ(f.Label3->Caption(), "");
    EXPECT_EQ(hp.PixelAt(400, 300) & 0xFFFFFF, 0u) << "the viewing area stays black";

    // Still usable: a music file pressed in the list and the player's buttons play nothing and
    // report nothing, and the program closes as usual.
    ClickWord(kMusicWord);
    EXPECT_EQ(f.Image23->Height(), withMusic ? 32 : 0);
    if (withMusic) {
        PressCategory(0);
        ASSERT_TRUE(f.Label2->Visible());
        PressLine(0);
        EXPECT_EQ(m.SelectedFile, 0);
    }
    hp.MoveMouse(608, 726); // lights Next
    ASSERT_TRUE(f.Image14->Visible());
    hp.Click(608, 726);
    hp.Advance(1000);
    EXPECT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    EXPECT_EQ(m.MusicHandle, 0u);
    EXPECT_EQ(f.Label3->Caption(), "");
    hp.Quit();
    EXPECT_TRUE(hp.Finished());
    EXPECT_EQ(hp.ModeRequests(), (std::vector<DisplayMode>{{1024, 768, 60}, {1280, 1024, 60}}));
}

INSTANTIATE_TEST_SUITE_P(Magazine, MissingInfoPageTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithMusic" : "NoMagFolder"; });

class WrongVersionTest : public ShellTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(WrongVersionTest, EndsTheProgramWithoutShowingItOrTouchingTheDisplay) {
    WriteInfoPage();
    audio::SetReportedVersionForTesting(GetParam());
    Start();
    ASSERT_NE(session.TopDialog(), nullptr);
    EXPECT_EQ(session.TopDialogText(), "BASS ver error");
    EXPECT_EQ(session.TopDialog()->Caption, "Quartzwell");
    EXPECT_EQ(session.TopDialog()->DialogIcon(), MessageDialog::Icon::None);
    ExpectStartUpBoxSeen();
    session.CloseDialog();
    EXPECT_TRUE(hp.Finished());
    EXPECT_EQ(hp.Join(false), 0);
    EXPECT_TRUE(hp.ModeRequests().empty());
    EXPECT_FALSE(hp.AudioOpen());
}

// Version 2.1 with its halves swapped, 2.0 and 1.1.
INSTANTIATE_TEST_SUITE_P(Versions, WrongVersionTest,
                         ::testing::Values(0x00020001u, 0x00000002u, 0x00010001u));

// The ways a person closes the box: Enter, Space, Escape, or a click on OK.
class AudioStartFailsTest : public ShellTest, public ::testing::WithParamInterface<int> {};

TEST_P(AudioStartFailsTest, MessageIsSeenAndClosedThenStartUpGoesOnSilently) {
    WriteInfoPage();
    dir.Write("MAG/MUSIC/chip/a.mod", MakeModule("Lantern", 2000));
    hp.SetAudioAvailable(false);
    Start();
    EXPECT_EQ(session.TopDialogText(), "BASS Init Error");
    EXPECT_EQ(session.TopDialog()->DialogIcon(), MessageDialog::Icon::None);
    ExpectStartUpBoxSeen();
    EXPECT_TRUE(hp.ModeRequests().empty());
    EXPECT_EQ(Form().Label3->Caption(), "") << "the first track starts after the message";

    if (GetParam() == 0) {
        session.CloseDialog();
    } else {
        hp.KeyDown(GetParam());
        hp.KeyUp(GetParam());
    }
    EXPECT_EQ(session.TopDialog(), nullptr);
    EXPECT_FALSE(hp.Finished());
    EXPECT_EQ(Form().Label3->Caption(), "chip - Lantern");
    EXPECT_EQ(hp.ModeRequests(), (std::vector<DisplayMode>{{1024, 768, 60}}));
    EXPECT_TRUE(Form().Visible());
    EXPECT_FALSE(hp.AudioOpen());
    // The skin is on the screen and answers: the MUSIC word lights under the pointer, and a
    // click opens its menu.
    const Framebuffer unlit = hp.Screenshot();
    hp.MoveMouse(kMusicWord, kWordY);
    ASSERT_TRUE(Form().Image3->Visible());
    const Framebuffer lit = hp.Screenshot();
    int changed = 0;
    for (int y = 160; y < 173; ++y)
        for (int x = 341; x < 409; ++x)
            changed += lit.At(x, y) != unlit.At(x, y);
    EXPECT_GT(changed, 20);
    hp.Click(kMusicWord, kWordY);
    EXPECT_EQ(State().CurrentSection, SectionMusic);
}

INSTANTIATE_TEST_SUITE_P(Keys, AudioStartFailsTest,
                         ::testing::Values(0, int(VK_RETURN), int(VK_SPACE), int(VK_ESCAPE)),
                         [](const auto& info) {
                             switch (info.param) {
                             case VK_RETURN:
                                 return std::string("Enter");
                             case VK_SPACE:
                                 return std::string("Space");
                             case VK_ESCAPE:
                                 return std::string("Escape");
                             default:
                                 return std::string("ClickOnOk");
                             }
                         });

// The close command (the window's close button, SIGTERM) while a start-up box is open ends the
// program with code 0 and frees the audio library; FormShow never ran, so no display mode is
// asked for.
enum class StartUpBox { AudioFails, InfoPageMissing, WrongVersion };
class CloseDuringStartUpBoxTest : public ShellTest,
                                  public ::testing::WithParamInterface<StartUpBox> {};

TEST_P(CloseDuringStartUpBoxTest, EndsTheProgramWithoutAModeRequest) {
    if (GetParam() != StartUpBox::InfoPageMissing)
        WriteInfoPage();
    if (GetParam() == StartUpBox::AudioFails)
        hp.SetAudioAvailable(false);
    if (GetParam() == StartUpBox::WrongVersion)
        audio::SetReportedVersionForTesting(0x00020001u);
    Start();
    ASSERT_NE(session.TopDialog(), nullptr);
    hp.Quit();
    EXPECT_TRUE(hp.Finished());
    EXPECT_EQ(hp.Join(false), 0);
    EXPECT_TRUE(hp.ModeRequests().empty());
    EXPECT_FALSE(hp.AudioOpen());
}

INSTANTIATE_TEST_SUITE_P(Boxes, CloseDuringStartUpBoxTest,
                         ::testing::Values(StartUpBox::AudioFails, StartUpBox::InfoPageMissing,
                                           StartUpBox::WrongVersion),
                         [](const auto& info) {
                             switch (info.param) {
                             case StartUpBox::AudioFails:
                                 return std::string("AudioFails");
                             case StartUpBox::InfoPageMissing:
                                 return std::string("InfoPageMissing");
                             default:
                                 return std::string("WrongVersion");
                             }
                         });

TEST_F(ShellTest, ExitSpotFreesAudioAndRestoresTheSavedMode) {
    WriteInfoPage();
    Start();
    ASSERT_TRUE(hp.AudioOpen());
    hp.MoveMouse(240, 715); // lights the exit overlay
    ASSERT_TRUE(Form().Image9->Visible());
    hp.Click(240, 715);
    EXPECT_TRUE(hp.Finished());
    EXPECT_FALSE(hp.AudioOpen());
    EXPECT_EQ(hp.ModeRequests(), (std::vector<DisplayMode>{{1024, 768, 60}, {1280, 1024, 60}}));
}

TEST_F(ShellTest, CloseCommandRestoresTheSavedMode) {
    WriteInfoPage();
    Start();
    hp.Quit();
    EXPECT_TRUE(hp.Finished());
    EXPECT_FALSE(hp.AudioOpen());
    EXPECT_EQ(hp.ModeRequests(), (std::vector<DisplayMode>{{1024, 768, 60}, {1280, 1024, 60}}));
}

} // namespace
