// Start-up, closing and the display mode, through the real main window on the headless machine.
#include "support/MagazineFixture.h"

#include "toolkit/MessageDialog.h"

using namespace qw;
using namespace qw::testing;

namespace {

class ShellTest : public MagazineFixture {};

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

class MissingInfoPageTest : public MagazineFixture, public ::testing::WithParamInterface<bool> {};

// The INFO page is the first thing start-up loads: without it the rest of start-up is skipped
// (no playlist, no audio, no track), yet the window opens and the magazine can be browsed.
TEST_P(MissingInfoPageTest, StartUpStopsAtItsMessageAndTheWindowStillOpens) {
    const bool withMusic = GetParam();
    if (withMusic)
        dir.Write("MAG/MUSIC/chip/a.mod", "x");
    Start();
    ASSERT_NE(session.TopDialog(), nullptr);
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
    hp.MoveMouse(370, 166);
    hp.Click(370, 166);
    EXPECT_EQ(f.Image23->Height(), withMusic ? 32 : 0);
    if (withMusic) {
        hp.MoveMouse(196, 192);
        hp.Press();
        hp.Release();
        ASSERT_TRUE(f.Label2->Visible());
        hp.MoveMouse(870, 200);
        hp.Press();
        hp.Release();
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

class WrongVersionTest : public MagazineFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(WrongVersionTest, EndsTheProgramWithoutShowingItOrTouchingTheDisplay) {
    WriteInfoPage();
    audio::SetReportedVersionForTesting(GetParam());
    Start();
    ASSERT_NE(session.TopDialog(), nullptr);
    EXPECT_EQ(session.TopDialogText(), "BASS ver error");
    EXPECT_EQ(session.TopDialog()->Caption, "Quartzwell");
    EXPECT_EQ(session.TopDialog()->DialogIcon(), MessageDialog::Icon::None);
    session.CloseDialog();
    EXPECT_TRUE(hp.Finished());
    EXPECT_EQ(hp.Join(false), 0);
    EXPECT_TRUE(hp.ModeRequests().empty());
    EXPECT_FALSE(hp.ScreenShown());
    EXPECT_FALSE(hp.AudioOpen());
}

// Version 2.1 with its halves swapped, 2.0 and 1.1.
INSTANTIATE_TEST_SUITE_P(Versions, WrongVersionTest,
                         ::testing::Values(0x00020001u, 0x00000002u, 0x00010001u));

TEST_F(ShellTest, FailingAudioStartShowsItsMessageAndGoesOn) {
    WriteInfoPage();
    hp.SetAudioAvailable(false);
    Start();
    EXPECT_EQ(session.TopDialogText(), "BASS Init Error");
    EXPECT_EQ(session.TopDialog()->DialogIcon(), MessageDialog::Icon::None);
    EXPECT_FALSE(hp.ScreenShown());
    session.CloseDialog();
    EXPECT_EQ(session.TopDialog(), nullptr);
    EXPECT_TRUE(hp.ScreenShown());
    EXPECT_FALSE(hp.Finished());
}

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
