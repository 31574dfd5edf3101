// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs the real magazine headless over a magazine folder that the test builds.
#include "app/Form1.h"
#include "app/Program.h"
#include "audio/TestHooks.h"
#include "skin/Form2.h"
#include "state/MagazineState.h"
#include "support/Files.h"
#include "support/Session.h"

#include <gtest/gtest.h>

namespace qw::testing {

// The menu words: their row, and a column inside each word.
constexpr int kWordY = 166;
constexpr int kAsciiWord = 300;
constexpr int kMusicWord = 370;
constexpr int kHiresWord = 440;
constexpr int kInfoWord = 502;

// The category menu's corner; a row of names every 32 pixels.
constexpr int kMenuLeft = 192;
constexpr int kMenuTop = 192;
constexpr int kMenuRowPitch = 32;

// The file list: its label's first line, its line pitch, the lines shown at a time and the
// list thumb's column.
constexpr int kLabelLeft = 868;
constexpr int kLabelTop = 194;
constexpr int kPitch = 13;
constexpr int kListLines = 12;
constexpr int kThumbX = 996;

class MagazineFixture : public ::testing::Test {
protected:
    MagazineFixture() : session({1280, 1024, 60}), hp(session.hp) {}
    ~MagazineFixture() override {
        hp.Join(true);
        audio::SetReportedVersionForTesting(std::nullopt);
        SetStartupSeed(std::nullopt);
    }

    // A plain INFO page: w x h, dark with a light stripe every 100 rows.
    void WriteInfoPage(int w = 681, int h = 1522) {
        WritePng(dir.Path() + "quartzwell.png", MakeRaster(w, h, [](int, int y) {
                     return y % 100 == 0 ? 0xFFE0E0E0u : 0xFF101820u;
                 }));
    }

    // Starts the magazine over dir and waits until it is idle (start-up messages may be open).
    void Start(uint32_t seed = 1) {
        SetProgramFolder(dir.Path());
        SetStartupSeed(seed);
        hp.Start([this] { return RunMagazine(hp); });
    }

    TForm1& Form() { return *Magazine.Form1; }
    MagazineState& State() { return Magazine; }
    // Lights a player button with a move over the background, then clicks it.
    void ClickButton(TImage* button) {
        int x = button->Left() + button->Width() / 2;
        int y = button->Top() + button->Height() / 2;
        hp.MoveMouse(x, y);
        ASSERT_TRUE(button->Visible());
        hp.Click(x, y);
    }

    // Lights a menu word with a move over the background, then clicks it.
    void ClickWord(int x) {
        hp.MoveMouse(x, kWordY);
        hp.Click(x, kWordY);
    }
    // Presses category `row` of the menu shown, a few rows into its glyphs.
    void PressCategory(int row) {
        hp.MoveMouse(kMenuLeft + 4, kMenuTop + kMenuRowPitch * row + 4);
        hp.Press();
        hp.Release();
    }
    // Opens the section of the word at column `wordX`, then its category on menu row `row`.
    void OpenCategory(int wordX, int row) {
        ClickWord(wordX);
        PressCategory(row);
    }
    // Presses line `line` of the file list (0: the first line shown).
    void PressLine(int line) {
        hp.MoveMouse(kLabelLeft + 4, kLabelTop + kPitch * line + 6);
        hp.Press();
        hp.Release();
    }

    // Runs `change` on the program's thread, as a handler would.
    void OnProgram(std::function<void()> change) { hp.RunOnProgram(std::move(change)); }

    TempDir dir;
    Session session;
    HeadlessPlatform& hp;
};

} // namespace qw::testing
