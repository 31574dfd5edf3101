// SPDX-License-Identifier: GPL-2.0-or-later
// A long random session: 20,000 pointer moves, presses, releases, wheel notches, keys and clock
// steps over a hostile magazine, a small sample-like one and the sample magazine of the build,
// with every message box closed as it appears and the magazine's invariants checked after each
// event.
//
// The seed is printed; QW_SOAK_SEED=<n> replays a run, QW_SOAK_EVENTS=<n> changes its length.
#include "support/HostileMagazine.h"
#include "support/MagazineFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace qw;
using namespace qw::testing;

namespace {

constexpr int kDefaultEvents = 20000;

// The exit spot ends the program; the pointer never goes near it.
bool NearExitSpot(int x, int y) {
    return x >= 212 && x <= 285 && y >= 686 && y <= 733;
}

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? uint32_t(std::strtoul(text, nullptr, 10)) : fallback;
}

class SoakTest : public MagazineFixture {
protected:
    int Pick(int n) { return int(m_random() % uint32_t(n)); }
    int Between(int low, int high) { return low + Pick(high - low + 1); }

    // A point where something is: mostly the skin's active places, sometimes anywhere.
    Point RandomPoint() {
        for (;;) {
            Point p;
            switch (Pick(12)) {
            case 0: // menu words
                p = {Between(278, 531), Between(158, 174)};
                break;
            case 1: // category rows, as the menu stands
            case 11: {
                const int rows = std::max(1, Form().Image23->Height() / 32);
                p = {192 + Between(0, std::max(16, Form().Image23->Width()) - 1),
                     192 + 32 * Pick(rows) + Between(0, 20)};
                break;
            }
            case 2: // file list lines, and the line under them
            case 10:
                p = {868 + Between(0, std::max(8, Form().Label2->Width()) - 1),
                     194 + Between(0, Form().Label2->Height() + 13)};
                break;
            case 3: // list thumb, where it stands now
                p = {Between(993, 999), Form().Image24->Top() + Between(-2, 13)};
                break;
            case 4: // page thumb
                p = {Between(853, 859), Form().Image21->Top() + Between(-2, 13)};
                break;
            case 5: // player bar
                p = {Between(495, 637), Between(709, 742)};
                break;
            case 6: // the picture box and the page
                p = {Between(176, 816), Between(176, 649)};
                break;
            case 7: // the about spot, now and then
                p = Pick(8) == 0 ? Point{Between(5, 109), Between(582, 698)}
                                 : Point{Between(192, 745), Between(107, 359)};
                break;
            default:
                p = {Between(0, 1023), Between(0, 767)};
                break;
            }
            if (!NearExitSpot(p.x, p.y))
                return p;
        }
    }

    int RandomKey() {
        static const int keys[] = {VK_UP,    VK_UP,     VK_DOWN,   VK_DOWN, VK_PRIOR, VK_NEXT,
                                   VK_SPACE, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RIGHT, VK_HOME,
                                   VK_END,   'A',       'Q',       VK_F1,   VK_TAB};
        return keys[Pick(int(std::size(keys)))];
    }

    MouseButton RandomButton() {
        const int b = Pick(10);
        return b < 8 ? MouseButton::Left : b == 8 ? MouseButton::Right : MouseButton::Middle;
    }

    // Sends one event, then closes the message boxes it raised and checks the invariants.
    void Do(const std::string& what, const std::function<void()>& event) {
        if (m_failedAt >= 0) // the rest of the gesture is not run: the log ends at the fault
            return;
        event();
        ++m_events;
        m_recent.push_back(what);
        if (m_recent.size() > 16)
            m_recent.pop_front();
        for (const std::string& text : CloseDialogs()) {
            ++m_messages;
            EXPECT_TRUE((*m_allowed)(text)) << "unexpected message: " << text;
        }
        Count(m_reach);
        if (!InvariantsHold(*m_playlist) && m_failedAt < 0)
            m_failedAt = m_events;
    }

    void Move(Point p) {
        Do("move " + std::to_string(p.x) + "," + std::to_string(p.y),
           [&] { hp.MoveMouse(p.x, p.y); });
    }
    void Press(MouseButton b) {
        Do("press " + std::to_string(int(b)), [&] { hp.Press(b); });
    }
    void Release(MouseButton b) {
        Do("release " + std::to_string(int(b)), [&] { hp.Release(b); });
    }
    void Advance(uint32_t ms) {
        Do("advance " + std::to_string(ms), [&] { hp.Advance(ms); });
    }
    void Key(bool down, int key) {
        Do(std::string(down ? "key down " : "key up ") + std::to_string(key), [&] {
            if (down)
                hp.KeyDown(key);
            else
                hp.KeyUp(key);
        });
    }

    // One gesture of a few events: a click, a drag, a key held for a while, a wheel turn, a
    // lone move, press or release, or time passing.
    void Gesture() {
        const int kind = Pick(100);
        if (kind < 35) {
            MouseButton b = RandomButton();
            Move(RandomPoint());
            Press(b);
            if (Pick(4) == 0)
                Advance(uint32_t(Between(0, 120)));
            Release(b);
        } else if (kind < 45) {
            // Thumbs mostly: grab, move with the clock running, let go.
            Point from = RandomPoint();
            if (Pick(3) != 0)
                from = Pick(2) ? Point{996, Form().Image24->Top() + Between(0, 11)}
                               : Point{856, Form().Image21->Top() + Between(0, 11)};
            MouseButton b = RandomButton();
            Move(from);
            Press(b);
            for (int i = Between(1, 5); i > 0; --i) {
                Point to =
                    Pick(2) ? Point{from.x + Between(-20, 20), Between(0, 767)} : RandomPoint();
                Move(to);
                Advance(uint32_t(Between(5, 60)));
            }
            Release(b);
        } else if (kind < 55) {
            Move(RandomPoint());
        } else if (kind < 60) {
            Press(RandomButton());
        } else if (kind < 65) {
            Release(RandomButton());
        } else if (kind < 73) {
            int notches = Between(1, 3) * (Pick(2) ? 1 : -1);
            Do("wheel " + std::to_string(notches), [&] { hp.Wheel(notches); });
        } else if (kind < 85) {
            int key = RandomKey();
            Key(true, key);
            if (Pick(3) == 0)
                Advance(uint32_t(Between(50, 1500)));
            Key(false, Pick(4) ? key : RandomKey());
        } else if (kind < 89) {
            Key(Pick(2) == 0, RandomKey());
        } else {
            Advance(Pick(20) == 0 ? uint32_t(Between(300, 3000)) : uint32_t(Between(0, 300)));
        }
    }

    // Closes what a reader would: message boxes at once, the about box when it has stayed
    // open a while (random presses close it too). Returns the messages' texts.
    std::vector<std::string> CloseDialogs() {
        std::vector<std::string> texts;
        for (int i = 0; i < 10 && session.TopDialog(); ++i) {
            texts.push_back(session.TopDialogText());
            session.CloseDialog();
        }
        const auto& modal = Application->ModalStack();
        if (!modal.empty() && modal.back() == State().Form2 && ++m_aboutSteps > 10) {
            hp.MoveMouse(400, 200);
            hp.Click(400, 200);
            m_aboutSteps = 0;
        }
        return texts;
    }

    // The magazine's invariants; false (with a failure) when one breaks.
    bool InvariantsHold(const std::vector<TMusicItem>& playlist) {
        const MagazineState& m = State();
        EXPECT_FALSE(hp.Finished()) << "the program ended";
        EXPECT_EQ(m.MusicCount, int(m.MusicItems.size()));
        EXPECT_TRUE(m.MusicItems == playlist) << "the playlist changed";
        if (m.MusicCount > 0) {
            EXPECT_GE(m.CurrentTrack, 0);
            EXPECT_LT(m.CurrentTrack, m.MusicCount);
        } else {
            EXPECT_EQ(m.CurrentTrack, 0);
        }
        const int files = int(Form().FileListBox1.Items().size());
        // With an empty playlist a music line is never looked up, so a press on the blank line
        // under an empty music category selects line 0 of nothing, as the press handler does;
        // the INFO page leaves it so. A press that reaches the list while another button holds
        // the pointer there comes from anywhere, and can name a later line of the window.
        const bool blankMusicLine =
            m.MusicCount == 0 && files == 0 && m.SelectedFile >= 0 && m.SelectedFile <= 12;
        EXPECT_TRUE(m.SelectedFile == NoFileSinceCategory || m.SelectedFile == NoFileSinceSection ||
                    (m.SelectedFile >= 0 && m.SelectedFile < files) || blankMusicLine)
            << "SelectedFile " << m.SelectedFile << " of " << files;
        EXPECT_GE(Form().Image24->Top(), 190);
        EXPECT_LE(Form().Image24->Top(), 346);
        EXPECT_GE(Form().Image21->Top(), 178);
        EXPECT_LE(Form().Image21->Top(), 682);
        return !HasFailure();
    }

    // Runs the session; `allowed` tells which messages may appear.
    void Soak(uint32_t defaultSeed, const std::function<bool(const std::string&)>& allowed,
              bool hasPictures = true) {
        const uint32_t seed = EnvNumber("QW_SOAK_SEED", defaultSeed);
        const int events = int(EnvNumber("QW_SOAK_EVENTS", kDefaultEvents));
        std::printf("[ soak     ] seed %u, %d events (QW_SOAK_SEED=%u replays)\n", seed, events,
                    seed);
        m_random.seed(seed);
        const std::vector<TMusicItem> playlist = State().MusicItems;
        m_playlist = &playlist;
        m_allowed = &allowed;
        while (m_events < events && m_failedAt < 0)
            Gesture();
        if (m_failedAt >= 0) {
            std::string log;
            for (const std::string& e : m_recent)
                log += "  " + e + "\n";
            FAIL() << "after event " << m_failedAt << " of seed " << seed << "; the last events:\n"
                   << log;
        }
        const int messages = m_messages;
        const Reach& reach = m_reach;
        std::printf("[ soak     ] %d message boxes closed, clock at %u ms; events after which "
                    "showed: MUSIC %d, ASCII %d, HIRES %d, INFO %d, file list %d, picture box %d, "
                    "full screen %d, about box %d; thumbs held: list %d, page %d\n",
                    messages, hp.TickCount(), reach.sections[SectionMusic],
                    reach.sections[SectionAscii], reach.sections[SectionHires],
                    reach.sections[SectionInfo], reach.fileList, reach.pictureBox, reach.fullScreen,
                    reach.aboutBox, reach.listThumbHeld, reach.pageThumbHeld);
        // A session that never got anywhere would prove nothing (a shortened replay may not).
        if (events < kDefaultEvents)
            return;
        for (int section : {SectionMusic, SectionAscii, SectionHires, SectionInfo})
            EXPECT_GT(reach.sections[section], 0) << "section " << section << " never opened";
        EXPECT_EQ(reach.pictureBox > 0, hasPictures);
        EXPECT_GT(reach.listThumbHeld, 0);
        EXPECT_GT(reach.pageThumbHeld, 0);
    }

    // What the session reached, counted in events after which it showed.
    struct Reach {
        int sections[5] = {};
        int fileList = 0;
        int pictureBox = 0;
        int fullScreen = 0;
        int aboutBox = 0;
        int listThumbHeld = 0;
        int pageThumbHeld = 0;
    };
    void Count(Reach& reach) {
        const MagazineState& m = State();
        ++reach.sections[m.CurrentSection];
        reach.fileList += Form().Label2->Visible();
        reach.pictureBox += Form().Image8->Visible();
        reach.fullScreen += Form().Panel1->Visible();
        reach.aboutBox += !Application->ModalStack().empty();
        reach.listThumbHeld += m.ListThumbDragging;
        reach.pageThumbHeld += m.PageThumbDragging;
    }

    std::mt19937 m_random;
    int m_aboutSteps = 0;
    int m_events = 0;
    int m_messages = 0;
    int m_failedAt = -1;
    Reach m_reach;
    std::deque<std::string> m_recent;
    const std::vector<TMusicItem>* m_playlist = nullptr;
    const std::function<bool(const std::string&)>* m_allowed = nullptr;
};

TEST_F(SoakTest, HostileMagazine) {
    HostileOptions options;
    std::error_code ec;
    if (std::filesystem::is_directory(QW_CORPUS_DIR, ec))
        options.corpusDir = QW_CORPUS_DIR;
    const HostileMagazine magazine = WriteHostileMagazine(dir, options);
    for (const std::string& part : magazine.skipped)
        std::printf("[ note     ] left out of the hostile magazine: %s\n", part.c_str());
    Start();
    // Everything that is to vanish has been listed by the playlist scan; the pictures' lists
    // are read again each time their category opens, and find them gone.
    for (const std::string& path : magazine.vanishing)
        std::filesystem::remove(path);
    Soak(20061216, IsKnownFailureMessage);
}

TEST_F(SoakTest, SampleLikeMagazine) {
    WriteSampleLikeMagazine(dir);
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    ASSERT_EQ(State().MusicCount, 9);
    // Every file here opens: the only message is the one for a press on a row past the end of
    // a list (its blank line, or any row while another button holds the pointer there).
    Soak(20061217, [](const std::string& text) {
        return text.starts_with("List index out of bounds (") && IsKnownFailureMessage(text);
    });
}

// A bare magazine: no INFO page, no playlist (one empty music category), no other sections.
TEST_F(SoakTest, BareMagazine) {
    dir.MakeDir("MAG/MUSIC/empty");
    Start();
    const std::string missingPage = "Cannot open file " + dir.Path() + "quartzwell.png.";
    ASSERT_EQ(session.TopDialogText(), missingPage);
    session.CloseDialog();
    ASSERT_EQ(State().MusicCount, 0);
    // The list's blank line gives line 0; a press that reaches the menu or the list while
    // another button holds the pointer there names a row past their end.
    Soak(
        20061219,
        [&](const std::string& text) {
            return text == missingPage ||
                   (text.starts_with("List index out of bounds (") && IsKnownFailureMessage(text));
        },
        false);
}

// The sample magazine the build writes beside the program, copied so that a rebuild cannot
// change it under the session.
TEST_F(SoakTest, SampleMagazine) {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(QW_BINARY_DIR) / "bin";
    std::error_code ec;
    if (!fs::is_directory(built / "MAG", ec) || !fs::exists(built / "quartzwell.png", ec))
        GTEST_SKIP() << "no sample magazine at " << built << " (build the sample-magazine target)";
    fs::copy(built / "MAG", dir.Path() + "MAG", fs::copy_options::recursive);
    fs::copy_file(built / "quartzwell.png", dir.Path() + "quartzwell.png");
    Start();
    ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    ASSERT_GT(State().MusicCount, 0);
    // It shows the failure messages on purpose too (a broken picture among the good ones).
    Soak(20061218, IsKnownFailureMessage);
}

} // namespace
