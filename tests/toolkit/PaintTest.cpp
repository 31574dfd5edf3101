// SPDX-License-Identifier: GPL-2.0-or-later
// What the screen shows: image drawing modes, label metrics, direct pixel writes.
#include "support/Session.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"

#include <gtest/gtest.h>

using namespace qw;
using qw::testing::Session;

namespace {

constexpr uint32_t kGrey = 0xFF202020u;
constexpr uint32_t kMagenta = 0xFFFF00FFu;

// w x h raster: magenta left half, white right half, a red pixel at the top-left corner.
Raster TwoTone(int w, int h) {
    Raster r(w, h, 0xFFFFFFFFu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            r.At(x, y) = kMagenta;
    r.At(0, 0) = 0xFFFF0000u;
    return r;
}

struct PaintForm : TForm {
    TPanel* ground;
    TImage* image;
    TLabel* label;
    PaintForm() {
        SetBounds(0, 0, 1024, 768);
        SetColor(RGB(0x20, 0x20, 0x20));
        image = Create<TImage>();
        image->SetBounds(100, 100, 40, 30);
        label = Create<TLabel>();
        label->SetBounds(300, 300, 10, 10);
        label->SetTransparent(true);
        label->SetFont({"Tahoma", -11, RGB(194, 194, 194)});
        ground = nullptr;
    }
};

struct PaintTest : ::testing::Test {
    Session s;
    PaintForm* form = nullptr;
    void SetUp() override {
        s.Run([this](TApplication& app) { app.CreateForm(form); });
    }
    uint32_t At(int x, int y) { return s.hp.PixelAt(x, y); }
    // Runs `change` on the program's side (while it is idle) and lets it repaint.
    void Change(const std::function<void()>& change) { s.hp.RunOnProgram(change); }
};

TEST_F(PaintTest, KeyColourLeftOutOfTransparentBitmapsOnly) {
    struct Case {
        PictureFormat format;
        bool transparent;
        uint32_t leftHalf;
    };
    const Case cases[] = {
        {PictureFormat::Bitmap, true, kGrey},     // key colour left out
        {PictureFormat::Bitmap, false, kMagenta}, // not transparent: drawn
        {PictureFormat::Jpeg, true, kMagenta},    // a JPEG is always opaque
    };
    for (const Case& c : cases) {
        Change([&] {
            form->image->SetTransparent(c.transparent);
            form->image->SetTransparentColor(RGB(255, 0, 255));
            form->image->Picture().SetRaster(TwoTone(40, 30), c.format);
        });
        EXPECT_EQ(At(110, 110), c.leftHalf);
        EXPECT_EQ(At(130, 110), 0xFFFFFFFFu);
        EXPECT_EQ(At(100, 100), 0xFFFF0000u);
    }
}

TEST_F(PaintTest, CenterOffsetsTruncateTowardsZero) {
    struct Case {
        int pictureW, pictureH;
        Point redAt; // where the picture's top-left pixel lands (screen)
    };
    // Image at 100,100 sized 40x30.
    const Case cases[] = {
        {11, 11, {114, 109}}, // (40-11)/2 = 14, (30-11)/2 = 9
        {45, 33, {98, 99}},   // (40-45)/2 = -2, (30-33)/2 = -1: larger pictures lose both sides
    };
    for (const Case& c : cases) {
        Change([&] {
            form->image->SetCenter(true);
            form->image->Picture().SetRaster(TwoTone(c.pictureW, c.pictureH), PictureFormat::Jpeg);
        });
        if (c.redAt.x >= 100 && c.redAt.y >= 100) {
            EXPECT_EQ(At(c.redAt.x, c.redAt.y), 0xFFFF0000u);
            EXPECT_EQ(At(c.redAt.x - 1, c.redAt.y), kGrey);
        } else {
            // The corner is cut off; the first visible pixel is the picture's (2,1).
            EXPECT_EQ(At(100, 100), kMagenta);
            EXPECT_EQ(At(99, 100), kGrey);
        }
    }
}

TEST_F(PaintTest, AutoSizeFollowsThePictureAndIgnoresSizeWrites) {
    Change([&] {
        form->image->SetAutoSize(true); // no picture yet: 0 x 0
    });
    EXPECT_EQ(form->image->Width(), 0);
    EXPECT_EQ(form->image->Height(), 0);
    Change([&] { form->image->Picture().SetRaster(TwoTone(17, 9), PictureFormat::Bitmap); });
    EXPECT_EQ(form->image->Width(), 17);
    EXPECT_EQ(form->image->Height(), 9);
    Change([&] { form->image->SetWidth(50); });
    EXPECT_EQ(form->image->Width(), 17);
    Change([&] {
        form->image->SetAutoSize(false);
        form->image->SetWidth(50);
    });
    EXPECT_EQ(form->image->Width(), 50);
    EXPECT_EQ(form->image->Left(), 100);
}

TEST_F(PaintTest, StretchScalesToTheComponent) {
    Change([&] {
        form->image->SetStretch(true);
        form->image->Picture().SetRaster(TwoTone(4, 3), PictureFormat::Jpeg);
    });
    EXPECT_EQ(At(101, 101), 0xFFFF0000u); // the corner pixel now covers 10x10
    EXPECT_EQ(At(109, 109), 0xFFFF0000u);
    EXPECT_EQ(At(115, 125), kMagenta);
    EXPECT_EQ(At(139, 129), 0xFFFFFFFFu);
    EXPECT_EQ(At(140, 129), kGrey);
}

TEST_F(PaintTest, LabelUsesWindowsMetricsForTahoma) {
    Change([&] { form->label->SetCaption("Hello\r\nWorld line"); });
    EXPECT_EQ(form->label->LineHeight(), 13);
    EXPECT_EQ(form->label->Height(), 26);
    int oneLine = FontRenderer::For("Tahoma", -11)->TextWidth("World line");
    EXPECT_EQ(form->label->Width(), oneLine);
    EXPECT_GT(oneLine, 40);
    EXPECT_LT(oneLine, 70);
    Change([&] { form->label->SetCaption(""); });
    EXPECT_EQ(form->label->Height(), 13); // one blank line
    EXPECT_EQ(form->label->Width(), FontRenderer::For("Tahoma", -11)->TextWidth(" "));
    EXPECT_GT(form->label->Width(), 0);
}

// A title line in other scripts: the label takes the width its text is drawn at, so centring it
// by its width centres what shows.
TEST_F(PaintTest, LabelTakesTheDrawnWidthOfAnyScript) {
    const std::string title = "Songs - 日本語 Ελληνικά שלום";
    bool installed = true;
    Change([&] {
        auto font = FontRenderer::For("Tahoma", -11);
        for (char32_t cp : {U'日', U'λ', U'ש'})
            installed = installed && !font->FaceFileFor(cp).empty();
    });
    if (!installed)
        GTEST_SKIP() << "fallback faces are not installed (fonts-noto-core, fonts-noto-cjk, "
                        "fonts-dejavu-core)";
    Change([&] { form->label->SetCaption(title); });
    const int w = form->label->Width();
    int left = 1 << 20, right = -1;
    for (int y = 295; y < 320; ++y)
        for (int x = 250; x < 600; ++x)
            if (At(x, y) != kGrey) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(left, 300);
    EXPECT_LE(left, 301);
    EXPECT_LT(right, 300 + w);
    EXPECT_GE(right, 300 + w - 2);
}

TEST_F(PaintTest, LabelGlyphsKeepTheirShape) {
    // Tahoma's small sizes come as one-bit embedded strikes; read as bytes they smear into
    // stripes. An "H" is mirror-symmetric with two stems of the same height.
    Change([&] { form->label->SetCaption("H"); });
    const int w = form->label->Width();
    ASSERT_GT(w, 0);
    int left = 1 << 20, right = -1;
    for (int y = 300; y < 313; ++y)
        for (int x = 300; x < 300 + w; ++x)
            if (At(x, y) != kGrey) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GT(right, left);
    auto stem = [&](int x) {
        int n = 0;
        for (int y = 300; y < 313; ++y)
            n += At(x, y) != kGrey;
        return n;
    };
    EXPECT_GE(stem(left), 6);
    EXPECT_EQ(stem(left), stem(right));
    for (int y = 300; y < 313; ++y)
        for (int x = left; x <= right; ++x)
            EXPECT_EQ(At(x, y) != kGrey, At(left + right - x, y) != kGrey) << x << "," << y;
}

TEST_F(PaintTest, DirectPixelWritesLastUntilTheAreaIsRecomposed) {
    Change([&] { form->label->SetCaption("WWWW"); });
    int lit = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < form->label->Width(); ++x)
            if (qw::testing::R(At(300 + x, 300 + y)) >= 100)
                ++lit;
    ASSERT_GT(lit, 10);
    Change([&] { form->label->Canvas().SetPixel(0, 0, clRed); });
    EXPECT_EQ(At(300, 300), 0xFFFF0000u);
    EXPECT_EQ(form->label->Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(form->label->Canvas().Pixel(-1, 0), CLR_INVALID);
    Change([&] { form->label->Canvas().SetPixel(form->label->Width(), 0, clRed); }); // outside
    EXPECT_EQ(At(300 + form->label->Width(), 300), kGrey);
    Change([&] { form->label->Repaint(); });
    EXPECT_EQ(At(300, 300), kGrey);
}

TEST(LentScreen, ComposedInPlaceAndWhollyAgainWhenTheMemoryIsMadeAnew) {
    Session s;
    s.hp.LendScreenMemory(true);
    PaintForm* form = nullptr;
    s.Run([&](TApplication& app) { app.CreateForm(form); });
    auto lentAt = [&](int x, int y) { return s.hp.LentPixels()[size_t(y) * 1024 + size_t(x)]; };
    // The form's ground, in the lent memory and on the screen, at both far corners.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1023, 767}}) {
        EXPECT_EQ(lentAt(x, y), kGrey);
        EXPECT_EQ(s.hp.PixelAt(x, y), kGrey);
    }
    // Made anew (same address, nothing in it): everything is composed and shown again.
    s.hp.RunOnProgram([&] { s.hp.RenewLentScreen(); });
    EXPECT_EQ(lentAt(0, 0), kGrey);
    EXPECT_EQ(lentAt(1023, 767), kGrey);
    // No memory lent any more: the image moves to memory of its own, whole.
    s.hp.RunOnProgram([&] {
        s.hp.LendScreenMemory(false);
        s.hp.RenewLentScreen();
        form->image->Picture().SetRaster(TwoTone(40, 30), PictureFormat::Bitmap);
    });
    EXPECT_EQ(lentAt(0, 0), 0u);
    uint32_t ownCorner = 0;
    s.hp.RunOnProgram([&] { ownCorner = Application->GetCompositor().Screen().At(1023, 0); });
    EXPECT_EQ(ownCorner, kGrey);
    EXPECT_EQ(s.hp.PixelAt(0, 0), kGrey);
    EXPECT_EQ(s.hp.PixelAt(101, 110), kMagenta);
    EXPECT_EQ(s.hp.PixelAt(1023, 767), kGrey);
}

TEST_F(PaintTest, BitBltCopiesCellsAndLeavesOutOfRangeSourceAlone) {
    Raster strip(32, 16, 0xFF00FF00u);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            strip.At(x, y) = 0xFF0000FFu;
    TImage* src = nullptr;
    Change([&] {
        src = form->Create<TImage>();
        src->Hide();
        src->Picture().SetRaster(strip, PictureFormat::Bitmap);
        form->image->Picture().SetRaster(Raster(48, 16, 0xFF000000u), PictureFormat::Bitmap);
        BitBlt(form->image->Canvas(), 0, 0, 16, 16, src->Canvas(), 16, 0, SRCCOPY);
        BitBlt(form->image->Canvas(), 16, 0, 16, 16, src->Canvas(), 24, 0, SRCCOPY);
        BitBlt(form->image->Canvas(), 32, 0, 16, 16, src->Canvas(), -16, 0, SRCCOPY);
    });
    auto& c = form->image->Canvas();
    EXPECT_EQ(c.Pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.Pixel(23, 5), RGB(0, 0, 255));
    EXPECT_EQ(c.Pixel(24, 5), clBlack); // beyond the strip's right edge
    EXPECT_EQ(c.Pixel(40, 5), clBlack); // left of the strip
}

} // namespace
