// SPDX-License-Identifier: GPL-2.0-or-later
// Hover highlighting and the about box, driven by pointer input on the real main window.
#include "support/MagazineFixture.h"

using namespace qw;
using namespace qw::testing;

namespace {

class HoverTest : public MagazineFixture {
protected:
    void SetUp() override {
        WriteInfoPage();
        Start();
        ASSERT_EQ(session.TopDialog(), nullptr);
    }
    // The names of the lit overlays, in the hover test's order.
    std::string Lit() {
        TForm1& f = Form();
        const std::pair<const char*, TImage*> overlays[] = {
            {"ASCII", f.Image2}, {"MUSIC", f.Image3}, {"HIRES", f.Image4},  {"INFO", f.Image5},
            {"prev", f.Image10}, {"play", f.Image11}, {"pause", f.Image12}, {"stop", f.Image13},
            {"next", f.Image14}, {"exit", f.Image9},  {"about", f.Image25}};
        std::string out;
        for (auto [name, image] : overlays)
            if (image->Visible())
                out += (out.empty() ? "" : " ") + std::string(name);
        return out;
    }
};

TEST_F(HoverTest, PointerMovesLightTheOverlaysUnderThem) {
    struct Step {
        Point to;
        const char* lit;
    };
    // Each row continues from the previous one.
    const Step steps[] = {
        {{600, 50}, ""},
        {{341, 165}, "ASCII MUSIC"}, // the shared column, over the background: both light
        {{342, 165}, "MUSIC"},       // now over MUSIC's overlay, which darkens its group
        {{340, 165}, "ASCII"},       // back over ASCII's overlay
        {{300, 173}, "ASCII"},       // the row below the overlay: the background keeps it lit
        {{300, 200}, "ASCII"},       // onto Panel2: nothing hears it, ASCII stays lit
        {{300, 150}, ""},            // over the background again
        {{300, 173}, "ASCII"},       // the extra row below the word still lights it
        {{300, 174}, ""},
        {{520, 720}, "prev play"},
        {{530, 720}, "play"},
        {{545, 720}, "play pause"}, // play's overlay ends at 544: the shared column again
        {{621, 720}, "next"},       // repeat off: the repeat button's first column lights next
        {{220, 705}, "exit"},
        {{60, 640}, "about"},
        {{200, 20}, ""},
    };
    for (const Step& s : steps) {
        hp.MoveMouse(s.to.x, s.to.y);
        EXPECT_EQ(Lit(), s.lit) << "at " << s.to.x << "," << s.to.y;
    }
}

TEST_F(HoverTest, LeavingOntoAnotherComponentKeepsTheOverlayLit) {
    OnProgram([&] { Form().Label3->SetCaption("chip - a title wide enough"); });
    hp.MoveMouse(560, 720); // pause lit
    ASSERT_EQ(Lit(), "pause");
    hp.MoveMouse(Form().Label3->Left() + 2, 702); // onto the title line: not the background
    EXPECT_EQ(Lit(), "pause");
    hp.MoveMouse(560, 760);
    EXPECT_EQ(Lit(), "");
}

TEST_F(HoverTest, PressesHeldWhileMovingFollowTheCapture) {
    // A press on the background, held over a word: the background hears the moves and lights it;
    // releasing there is no click on the word.
    hp.MoveMouse(600, 50);
    hp.Press(mbLeft);
    hp.MoveMouse(500, 165);
    EXPECT_EQ(Lit(), "INFO");
    hp.Release(mbLeft);
    EXPECT_EQ(State().CurrentSection, 0);
    // A press on a lit overlay, held while moving away, keeps it lit; the next move over the
    // background after the release darkens it.
    hp.MoveMouse(500, 165);
    hp.Press(mbLeft);
    hp.MoveMouse(600, 50);
    EXPECT_EQ(Lit(), "INFO");
    hp.Release(mbLeft);
    EXPECT_EQ(State().CurrentSection, 0);
    EXPECT_EQ(Lit(), "INFO");
    hp.MoveMouse(601, 50);
    EXPECT_EQ(Lit(), "");
}

TEST_F(HoverTest, ClickOnAnUnlitOverlayReachesTheBackground) {
    // The exit overlay lights only after a move over the background; a press that arrives
    // first lands on the background, which ignores it.
    hp.MoveMouse(240, 715);
    hp.RunOnProgram([&] { Form().Image9->Hide(); });
    hp.Press(mbLeft);
    hp.Release(mbLeft);
    EXPECT_FALSE(hp.Finished());
}

TEST_F(HoverTest, AboutBoxIsModalCentredAndClosesOnlyOnALeftClick) {
    hp.MoveMouse(60, 640);
    hp.Click(60, 640);
    TForm2& about = *State().Form2;
    ASSERT_TRUE(about.Visible());
    EXPECT_EQ(about.Left(), 235);
    EXPECT_EQ(about.Top(), 257);
    EXPECT_EQ(about.ClientWidth(), 554);
    EXPECT_EQ(about.ClientHeight(), 253);
    // The main window takes no input meanwhile; hover stands still.
    hp.MoveMouse(500, 165);
    EXPECT_EQ(Lit(), "about");
    hp.Advance(300);
    hp.MoveMouse(300, 300);
    hp.Press(mbRight);
    hp.Release(mbRight);
    hp.Press(mbMiddle);
    hp.Release(mbMiddle);
    EXPECT_TRUE(about.Visible());
    hp.Click(300, 300);
    EXPECT_FALSE(about.Visible());
    EXPECT_EQ(Lit(), "about"); // until the pointer next moves over the background
    hp.MoveMouse(600, 50);
    EXPECT_EQ(Lit(), "");
    // A later opening shows it at the same place.
    hp.MoveMouse(60, 640);
    hp.Click(60, 640);
    EXPECT_TRUE(about.Visible());
    EXPECT_EQ(about.Left(), 235);
    EXPECT_EQ(about.Top(), 257);
    hp.Click(240, 300);
    EXPECT_FALSE(about.Visible());
}

} // namespace
