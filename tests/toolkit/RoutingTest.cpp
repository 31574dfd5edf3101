// SPDX-License-Identifier: GPL-2.0-or-later
// Stacking and mouse routing: which component hears a pointer event, capture, clicks.
#include "support/Session.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qw;
using qw::testing::Session;

namespace {

// A window with: a background image, a picture A, a panel P (with child image C), then a
// picture B created after the panel but overlapping it.
struct RoutingForm : TForm {
    TImage* background;
    TImage* a;
    TPanel* panel;
    TImage* child;
    TImage* b;
    std::vector<std::string> log;

    RoutingForm() {
        SetBounds(0, 0, 1024, 768);
        background = Create<TImage>();
        background->SetBounds(0, 0, 1024, 768);
        a = Create<TImage>();
        a->SetBounds(100, 100, 100, 100);
        panel = Create<TPanel>();
        panel->SetBounds(150, 150, 200, 200);
        child = panel->Create<TImage>();
        child->SetBounds(10, 10, 50, 50);
        b = Create<TImage>();
        b->SetBounds(300, 300, 100, 100);
        Wire(background, "bg");
        Wire(a, "a");
        Wire(child, "c");
        Wire(b, "b");
    }
    void Wire(TImage* image, std::string name) {
        image->OnMouseDown = [this, name](TObject*, TMouseButton btn, TShiftState, int x, int y) {
            log.push_back(name + ".down" +
                          (btn == mbLeft    ? "L"
                           : btn == mbRight ? "R"
                                            : "M") +
                          "@" + std::to_string(x) + "," + std::to_string(y));
        };
        image->OnMouseUp = [this, name](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back(name + ".up@" + std::to_string(x) + "," + std::to_string(y));
        };
        image->OnMouseMove = [this, name](TObject*, TShiftState, int x, int y) {
            log.push_back(name + ".move@" + std::to_string(x) + "," + std::to_string(y));
        };
        image->OnClick = [this, name](TObject*) { log.push_back(name + ".click"); };
    }
};

struct RoutingTest : ::testing::Test {
    Session s;
    RoutingForm* form = nullptr;
    void SetUp() override {
        s.Run([this](TApplication& app) { app.CreateForm(form); });
    }
    std::vector<std::string> Take() {
        auto out = form->log;
        form->log.clear();
        return out;
    }
};

TEST_F(RoutingTest, TopmostVisibleComponentGetsTheEventInItsCoordinates) {
    struct Case {
        Point at;
        std::string expected;
    };
    const Case cases[] = {
        {{5, 5}, "bg.move@5,5"},
        {{120, 130}, "a.move@20,30"},
        {{160, 160}, "c.move@0,0"},   // the panel covers picture A, created before it
        {{330, 330}, ""},             // ...and picture B, created after it: the panel drops it
        {{360, 360}, "b.move@60,60"}, // B outside the panel
        {{149, 149}, "a.move@49,49"},
    };
    for (const Case& c : cases) {
        s.hp.MoveMouse(c.at.x, c.at.y);
        auto log = Take();
        EXPECT_EQ(log.empty() ? std::string() : log.back(), c.expected)
            << "at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(RoutingTest, HiddenComponentsAreNotReached) {
    s.hp.MoveMouse(120, 120);
    EXPECT_EQ(Take(), std::vector<std::string>{"a.move@20,20"});
    s.hp.RunOnProgram([this] { form->a->Hide(); });
    s.hp.MoveMouse(121, 120);
    EXPECT_EQ(Take(), std::vector<std::string>{"bg.move@121,120"});
    s.hp.RunOnProgram([this] { form->panel->Hide(); });
    s.hp.MoveMouse(330, 330);
    EXPECT_EQ(Take(), std::vector<std::string>{"b.move@30,30"});
}

TEST_F(RoutingTest, LeftPressCapturesMovesAndReleaseAndClicksOnlyInside) {
    s.hp.MoveMouse(120, 120);
    s.hp.Press(mbLeft);
    s.hp.MoveMouse(500, 500); // far outside: still A's
    s.hp.Release(mbLeft);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.move@20,20", "a.downL@20,20", "a.move@400,400",
                                                "a.up@400,400"}));
    s.hp.MoveMouse(500, 500);
    s.hp.Press(mbLeft);
    s.hp.MoveMouse(120, 120);
    s.hp.Release(mbLeft); // pressed on the background, released over A: no click anywhere
    auto log = Take();
    EXPECT_EQ(log.back(), "bg.up@120,120");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.click"), 0);
    s.hp.Click(130, 130);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.move@30,30", "a.downL@30,30", "a.click", "a.up@30,30"}));
}

// A thumb dragged with the right or middle button must hear its release off the thumb, or the
// drag never ends; yet only the left button clicks.
TEST_F(RoutingTest, EveryButtonCapturesUntilItsReleaseButOnlyTheLeftClicks) {
    const std::pair<MouseButton, std::string> buttons[] = {
        {mbLeft, "L"}, {mbRight, "R"}, {mbMiddle, "M"}};
    for (const auto& [button, name] : buttons) {
        SCOPED_TRACE(name);
        s.hp.MoveMouse(120, 120);
        s.hp.Press(button);
        s.hp.MoveMouse(500, 500); // far outside: still A's
        s.hp.Release(button);
        s.hp.MoveMouse(501, 500); // released: the capture is over
        EXPECT_EQ(Take(),
                  (std::vector<std::string>{"a.move@20,20", "a.down" + name + "@20,20",
                                            "a.move@400,400", "a.up@400,400", "bg.move@501,500"}));
        s.hp.MoveMouse(130, 130);
        s.hp.Press(button);
        s.hp.Release(button);
        auto log = Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "a.click"), button == mbLeft ? 1 : 0);
    }
}

TEST_F(RoutingTest, CaptureLastsUntilEveryButtonPressedOnTheComponentIsUp) {
    s.hp.MoveMouse(120, 120);
    s.hp.Press(mbRight);
    s.hp.MoveMouse(360, 360); // over B
    s.hp.Press(mbLeft);       // goes to A, which holds the pointer
    s.hp.Release(mbRight);
    s.hp.MoveMouse(361, 360); // the left button still holds it
    s.hp.Release(mbLeft);     // outside A: no click
    s.hp.MoveMouse(362, 360);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.move@20,20", "a.downR@20,20", "a.move@260,260",
                                                "a.downL@260,260", "a.up@260,260", "a.move@261,260",
                                                "a.up@261,260", "b.move@62,60"}));
}

TEST_F(RoutingTest, PointerOutsideTheScreenIsHarmless) {
    s.hp.MoveMouse(-50, 5000);
    s.hp.Press(mbLeft);
    s.hp.Release(mbLeft);
    s.hp.Wheel(-3);
    s.hp.KeyDown(0xFFFF);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(s.hp.Finished());
}

} // namespace
