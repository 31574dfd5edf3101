// SPDX-License-Identifier: GPL-2.0-or-later
// The sample magazine that the build lays beside the executable, read by the real main window
// as a reader would: every category opens from the menu, every track sounds under its title,
// every page and picture opens, and the one damaged picture shows its message.
#include "support/MagazineFixture.h"

#include "audio/Bass.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace qw;
using namespace qw::testing;

namespace {

const std::string kSample = std::string(QW_BINARY_DIR) + "/bin/";

// Screen places of the menu words, the category rows and the file list's lines.

struct PngSize {
    int width;
    int height;
};
// Width and height from a PNG's header, read apart from the program's decoder.
PngSize ReadPngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be32 = [&](int at) {
        return int(uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 |
                   h[at + 3]);
    };
    return {be32(16), be32(20)};
}

// What a file of the sample does when its name is pressed in the list.
struct Entry {
    std::string name;
    std::string title;      // MUSIC: the text after "category - "
    PictureFormat format{}; // ASCII and HIRES: the picture it opens as (None: nothing opens)
    std::string failure{};  // HIRES: the start of the message it shows instead
};
struct Category {
    std::string name;
    std::vector<Entry> files; // in list order
};

// The sample as the generator writes it, in the menu's order (case does not count).
const std::vector<Category> kMusic = {
    {"ambient",
     {{"fogbound.xm", "Fogbound Hollow"},
      {"moonrise.mod", "Moonrise"},
      {"nocturne.mp3", "Nocturne for Quartz"},
      {"stillwater.s3m", "Still Water at Night"}}},
    {"Chiptune",
     {{"BitGarden.xm", "Bit Garden"},
      {"gravedig.s3m", "Gravedigger's Jig"},
      {"lanterns.mod", "Eight Lanterns"},
      {"pixelcrow.mod", "Pixel Crow"}}},
    {"tracked",
     {{"cobalt.s3m", "Cobalt Engine"},
      {"CryptStairs.mod", "Crypt Stairs"},
      {"Skyline.mp3", "Quartz Skyline"},
      {"wellgate.xm", "Wellgate Run"}}},
};
constexpr PictureFormat kPng = PictureFormat::Png, kJpeg = PictureFormat::Jpeg,
                        kBmp = PictureFormat::Bitmap, kMeta = PictureFormat::Metafile,
                        kIco = PictureFormat::Icon, kNone = PictureFormat::None;
const std::vector<Category> kAscii = {
    {"Gothic",
     {{"castle.png", "", kPng},
      {"moon.png", "", kPng},
      {"readme.txt", "", kNone}, // listed, but only png names open
      {"skull.png", "", kPng}}},
    {"logos", {{"logo.png", "", kPng}, {"tree.png", "", kPng}}},
};
const std::vector<Category> kHires = {
    {"Fractals",
     {{"broken.jpg", "", kNone, "JPEG error #"},
      {"julia.png", "", kPng},
      {"mandelbrot.jpg", "", kJpeg},
      {"plasma.bmp", "", kBmp}}},
    {"landscapes",
     {{"Aurora.png", "", kPng},
      {"castle.wmf", "", kMeta},
      {"dusk.bmp", "", kBmp},
      {"graveyard.jpg", "", kJpeg},
      {"nightlake.emf", "", kMeta},
      {"quartz.ico", "", kIco}}},
};

std::vector<std::string> Names(const Category& c) {
    std::vector<std::string> names;
    for (const Entry& e : c.files)
        names.push_back(e.name);
    return names;
}

class SampleMagazineTest : public MagazineFixture {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSample + "quartzwell.png") ||
            !std::filesystem::is_directory(kSample + "MAG"))
            GTEST_SKIP() << "no sample magazine in " << kSample
                         << " (build the sample-magazine target)";
        SetProgramFolder(kSample);
        SetStartupSeed(7);
        hp.Start([this] { return RunMagazine(hp); });
        ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
    }

    // The section's word, then the category on menu row `row`; the list must show `c`.
    void OpenListedCategory(int wordX, int row, const Category& c) {
        ClickWord(wordX);
        ASSERT_TRUE(Form().Image23->Visible());
        PressCategory(row);
        ASSERT_TRUE(Form().Label2->Visible());
        ASSERT_EQ(Form().Label2->Lines(), Names(c)) << "category " << c.name;
    }
    std::string PathOf(const char* section, const Category& c, const Entry& e) {
        return kSample + "MAG/" + section + "/" + c.name + "/" + e.name;
    }

    // Distinct colours on the screen inside the picture box, sampled every 8 pixels.
    size_t ColoursInBox() {
        std::vector<uint32_t> seen;
        for (int y = 176; y < 176 + 473; y += 8)
            for (int x = 176; x < 176 + 640; x += 8)
                seen.push_back(hp.PixelAt(x, y));
        std::sort(seen.begin(), seen.end());
        return size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
    }
};

TEST_F(SampleMagazineTest, EveryTrackPlaysAloudUnderItsTitle) {
    const TForm1& f = Form();
    // Start-up already plays one of them.
    EXPECT_EQ(State().MusicCount, 12);
    EXPECT_NE(f.Label3->Caption(), "");
    for (size_t row = 0; row < kMusic.size(); ++row) {
        const Category& c = kMusic[row];
        OpenListedCategory(kMusicWord, int(row), c);
        for (size_t line = 0; line < c.files.size(); ++line) {
            const Entry& e = c.files[line];
            SCOPED_TRACE(c.name + "/" + e.name);
            PressLine(int(line));
            ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
            const MagazineState& m = State();
            EXPECT_EQ(m.MusicItems[size_t(m.CurrentTrack)].Path, PathOf("MUSIC", c, e));
            EXPECT_EQ(m.IsStream, e.name.ends_with(".mp3"));
            EXPECT_NE(m.IsStream ? m.StreamHandle : m.MusicHandle, 0u);
            // Every piece lasts from half a minute to two.
            EXPECT_GE(m.TrackLengthMs, 30000u);
            EXPECT_LE(m.TrackLengthMs, 120000u);
            EXPECT_EQ(f.Label3->Caption(), c.name + " - " + e.title);
            EXPECT_EQ(f.Label3->Left(), 524 - f.Label3->Width() / 2);

            // A quarter of a second in, the sound is well above the noise floor.
            const size_t before = hp.CapturedAudio().size();
            audio::FillDecodeAheadForTesting();
            hp.Advance(250);
            const std::vector<int16_t> heard = hp.CapturedAudio();
            ASSERT_GT(heard.size(), before);
            int peak = 0;
            for (size_t i = before; i < heard.size(); ++i)
                peak = std::max(peak, std::abs(int(heard[i])));
            EXPECT_GT(peak, 1000);
        }
    }
}

TEST_F(SampleMagazineTest, EveryPageAndPictureOpensButTheDamagedOne) {
    const TForm1& f = Form();
    // The INFO page is up at start: a tall page, several screens high.
    const PngSize info = ReadPngSize(kSample + "quartzwell.png");
    EXPECT_GT(info.height, 3 * 522);
    EXPECT_TRUE(f.Image19->Visible());
    EXPECT_EQ(f.Image19->Width(), info.width);
    EXPECT_EQ(f.Image19->Height(), info.height);

    bool wide = false;
    for (size_t row = 0; row < kAscii.size(); ++row) {
        const Category& c = kAscii[row];
        OpenListedCategory(kAsciiWord, int(row), c);
        for (size_t line = 0; line < c.files.size(); ++line) {
            const Entry& e = c.files[line];
            SCOPED_TRACE(c.name + "/" + e.name);
            // A page left scrolled shows that the next press puts the new one at its top.
            hp.Wheel(-3);
            const int topBefore = f.Image19->Top();
            PressLine(int(line));
            ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
            EXPECT_EQ(State().SelectedFile, int(line));
            if (e.format == kNone) {
                EXPECT_EQ(f.Image19->Top(), topBefore) << "the page viewer was left alone";
                continue;
            }
            const PngSize page = ReadPngSize(PathOf("ASCII", c, e));
            EXPECT_EQ(f.Image19->Picture().Format(), kPng);
            EXPECT_EQ(f.Image19->Width(), page.width);
            EXPECT_EQ(f.Image19->Height(), page.height);
            EXPECT_EQ(f.Image19->Top(), 0);
            EXPECT_GT(page.height, 2 * 522) << "pages are several screens high";
            wide = wide || page.width > 681;
        }
    }
    EXPECT_TRUE(wide) << "one page is wider than the viewing area";

    std::vector<std::string> failed;
    for (size_t row = 0; row < kHires.size(); ++row) {
        const Category& c = kHires[row];
        OpenListedCategory(kHiresWord, int(row), c);
        for (size_t line = 0; line < c.files.size(); ++line) {
            const Entry& e = c.files[line];
            SCOPED_TRACE(c.name + "/" + e.name);
            PressLine(int(line));
            if (!e.failure.empty()) {
                EXPECT_TRUE(session.TopDialogText().starts_with(e.failure))
                    << session.TopDialogText();
                session.CloseDialog();
                ASSERT_EQ(session.TopDialog(), nullptr);
                failed.push_back(e.name);
                continue;
            }
            ASSERT_EQ(session.TopDialog(), nullptr) << session.TopDialogText();
            EXPECT_EQ(State().SelectedFile, int(line));
            EXPECT_TRUE(f.Image8->Visible());
            EXPECT_EQ(f.Image8->Picture().Format(), e.format);
            EXPECT_GT(f.Image8->Picture().Width(), 0);
            // A real picture, not a flat fill: many colours reach the screen.
            EXPECT_GT(ColoursInBox(), 20u);
        }
    }
    EXPECT_EQ(failed, std::vector<std::string>{"broken.jpg"});

    // The reader can always go back to the INFO page.
    ClickWord(kInfoWord);
    EXPECT_FALSE(f.Image8->Visible());
    EXPECT_EQ(f.Image19->Height(), info.height);
}

} // namespace
