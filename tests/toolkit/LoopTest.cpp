// SPDX-License-Identifier: GPL-2.0-or-later
// The event loop: timers, modal loops and the failure convention.
#include "support/Session.h"
#include "system/Exception.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qw;
using qw::testing::Session;

namespace {

struct LoopForm : TForm {
    TImage* button;
    TTimer timer;
    std::vector<uint32_t> ticks;
    std::vector<std::string> steps;
    LoopForm() {
        SetBounds(0, 0, 1024, 768);
        button = Create<TImage>();
        button->SetBounds(10, 10, 50, 50);
        timer.SetInterval(100);
        timer.OnTimer = [this](TObject*) { ticks.push_back(GetTickCount()); };
    }
};

struct LoopTest : ::testing::Test {
    Session s;
    LoopForm* form = nullptr;
    void SetUp() override {
        s.Run([this](TApplication& app) { app.CreateForm(form); });
    }
};

TEST_F(LoopTest, EnablingStartsAFreshPeriod) {
    s.hp.Advance(250);
    s.hp.RunOnProgram([&] { form->timer.SetEnabled(true); }); // at 250
    s.hp.Advance(99);
    EXPECT_TRUE(form->ticks.empty());
    s.hp.Advance(1);
    EXPECT_EQ(form->ticks, std::vector<uint32_t>{350});
    s.hp.RunOnProgram([&] { form->timer.SetEnabled(true); }); // already on: changes nothing
    s.hp.Advance(250);
    EXPECT_EQ(form->ticks, (std::vector<uint32_t>{350, 450, 550}));
    s.hp.RunOnProgram([&] {
        form->timer.SetEnabled(false);
        form->timer.SetEnabled(true); // at 600
    });
    s.hp.Advance(100);
    EXPECT_EQ(form->ticks.back(), 700u);
}

TEST_F(LoopTest, TimersFireInsideModalLoopsAndWindowsBehindTakeNoInput) {
    s.hp.RunOnProgram([&] { form->timer.SetEnabled(true); });
    int clicks = 0;
    form->button->OnClick = [&](TObject*) {
        ++clicks;
        ShowMessage("Hello");
        form->steps.push_back("returned");
    };
    s.hp.Click(20, 20);
    ASSERT_NE(s.TopDialog(), nullptr);
    EXPECT_EQ(s.TopDialogText(), "Hello");
    s.hp.Advance(1000);
    EXPECT_EQ(form->ticks.size(), 10u);
    // The dialog is centred; the button behind it is not reachable while it is open.
    s.hp.Click(20, 20);
    EXPECT_EQ(clicks, 1);
    s.CloseDialog();
    EXPECT_EQ(s.TopDialog(), nullptr);
    EXPECT_EQ(form->steps, std::vector<std::string>{"returned"});
}

TEST_F(LoopTest, FailureConventionAbandonsTheHandlerAndGoesOn) {
    struct Case {
        std::string thrown;
        std::string shown;
    };
    const Case cases[] = {
        {"Cannot open file /x/y.png", "Cannot open file /x/y.png."},
        {"List index out of bounds (0)", "List index out of bounds (0)"}, // ')' is below '.'
        {"Ends with a stop.", "Ends with a stop."},
        {"Ends with a comma,", "Ends with a comma,"}, // ',' is below '.'
        {"", ""},
    };
    for (const Case& c : cases) {
        form->steps.clear();
        form->button->OnClick = [&](TObject*) {
            form->steps.push_back("before");
            throw Exception(c.thrown);
        };
        s.hp.Click(20, 20);
        ASSERT_NE(s.TopDialog(), nullptr);
        EXPECT_EQ(s.TopDialogText(), c.shown);
        EXPECT_EQ(s.TopDialog()->Caption, "Test");
        EXPECT_EQ(s.TopDialog()->DialogIcon(), MessageDialog::Icon::Stop);
        s.CloseDialog();
        EXPECT_EQ(form->steps, std::vector<std::string>{"before"});
    }
    // A timer handler that throws: the box shows, the timer goes on ticking behind it.
    form->timer.OnTimer = [&](TObject*) {
        form->ticks.push_back(GetTickCount());
        if (form->ticks.size() == 1)
            throw std::runtime_error("tick failed");
    };
    s.hp.RunOnProgram([&] { form->timer.SetEnabled(true); });
    s.hp.Advance(300);
    EXPECT_EQ(s.TopDialogText(), "tick failed.");
    EXPECT_EQ(form->ticks.size(), 3u);
    s.CloseDialog();
    EXPECT_FALSE(s.hp.Finished());
}

// A handler slower than the keyboard's repeat rate: the repeats queued behind it do not each
// become a press, and none queued before the key's release is delivered.
TEST_F(LoopTest, KeyRepeatsNeverPileUpBehindAHandler) {
    using Type = InputEvent::Type;
    auto press = [](int vk) { return HeadlessPlatform::KeyEvent(Type::KeyDown, vk); };
    auto repeat = [](int vk) { return HeadlessPlatform::KeyEvent(Type::KeyDown, vk, true); };
    auto release = [](int vk) { return HeadlessPlatform::KeyEvent(Type::KeyUp, vk); };
    form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        form->steps.push_back("down " + std::to_string(key));
    };
    form->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) {
        form->steps.push_back("up " + std::to_string(key));
    };
    struct Case {
        const char* what;
        std::vector<InputEvent> queued;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"held: the press, then one repeat for all those queued",
         {press(40), repeat(40), repeat(40), repeat(40), repeat(40)},
         {"down 40", "down 40"}},
        {"released: repeats queued before the release are dropped",
         {repeat(40), repeat(40), release(40)},
         {"up 40"}},
        {"a press after the release is a new one, and repeats again",
         {press(38), repeat(38), release(38), press(38), repeat(38), repeat(38)},
         {"down 38", "up 38", "down 38", "down 38"}},
        {"other keys keep their place",
         {repeat(38), press(32), repeat(38)},
         {"down 38", "down 32"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->steps.clear();
        s.hp.PushBurst(c.queued);
        EXPECT_EQ(form->steps, c.heard);
    }
}

// Presenting costs far more than composing: changes made by a batch of queued events go out as
// one present, a change that leaves the pixels as they were goes out not at all, and where the
// display's refresh is known no two presents come within one refresh.
TEST_F(LoopTest, PresentsOncePerBatchAndRefreshAndOnlyWhatChanged) {
    using Type = InputEvent::Type;
    s.hp.RunOnProgram([&] {
        form->button->Picture().SetRaster(Raster(20, 20, 0xFFFF0000u), PictureFormat::Bitmap);
        form->button->SetVisible(true);
    });
    // Each key moves the red square one step right; 'H' hides and shows it within one handler.
    form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        if (key == 'H') {
            form->button->SetVisible(false);
            form->button->SetVisible(true);
            return;
        }
        form->button->SetLeft(form->button->Left() + 30);
    };
    auto press = [](int vk) { return HeadlessPlatform::KeyEvent(Type::KeyDown, vk); };
    auto redAt = [&](int x) { return s.hp.PixelAt(x, 15) == 0xFFFF0000u; };
    ASSERT_TRUE(redAt(15));

    uint64_t presents = s.hp.PresentCount();
    s.hp.PushBurst({press(' '), press(' '), press(' '), press(' ')});
    EXPECT_EQ(s.hp.PresentCount(), presents + 1) << "four moves, one present";
    EXPECT_TRUE(redAt(135));
    EXPECT_FALSE(redAt(105));

    presents = s.hp.PresentCount();
    s.hp.KeyDown('H');
    EXPECT_EQ(s.hp.PresentCount(), presents) << "hidden and shown again: nothing to present";

    s.hp.SetRefreshInterval(17);
    s.hp.Advance(100);
    presents = s.hp.PresentCount();
    s.hp.KeyDown(' '); // a refresh since the last present: at once
    EXPECT_EQ(s.hp.PresentCount(), presents + 1);
    EXPECT_TRUE(redAt(165));
    s.hp.Advance(5);
    s.hp.KeyDown(' '); // 5 ms later: held for the next refresh
    EXPECT_EQ(s.hp.PresentCount(), presents + 1);
    EXPECT_TRUE(redAt(165)) << "the screen still shows the last present";
    s.hp.Advance(11);
    EXPECT_EQ(s.hp.PresentCount(), presents + 1);
    s.hp.Advance(1); // 17 ms after the last present
    EXPECT_EQ(s.hp.PresentCount(), presents + 2);
    EXPECT_TRUE(redAt(195));
    EXPECT_FALSE(redAt(165));
}

} // namespace
