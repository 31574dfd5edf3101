// Scrolling a 681x20000 page in the page viewer: one wheel notch, one Timer1 tick of the held
// arrow-key scroll and one Timer4 tick of a thumb drag, each with the recomposition and present
// of what it changed. The handlers run straight on a main window without its event loop, so
// the figure is the work itself.
//
// Scrolling must never decode: the page's picture is watched, and any change of it during a
// run is reported in the picture_changes counter (expected 0).
//
// The picture loader refuses pictures higher than 16384 rows, so the page is shown with
// ShowPage from a short PNG and then given the tall pixels directly, which sizes the page as a
// load would.
#include "app/Form1.h"
#include "backend/headless/HeadlessPlatform.h"
#include "state/MagazineState.h"
#include "toolkit/Application.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qw;

namespace {

namespace fs = std::filesystem;

constexpr int kPageWidth = 681;
constexpr int kPageHeight = 20000;

// Opaque light "characters" on a dark ground, like an ASCII-art page.
Raster MakePage(int height) {
    Raster page(kPageWidth, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kPageWidth; ++x) {
            const bool ink = ((x / 7) * 31 + (y / 13) * 17) % 5 < 2 && x % 7 < 5 && y % 13 < 9;
            page.At(x, y) = ink ? 0xFFC8C8C8u : 0xFF101010u;
        }
    return page;
}

// A folder holding a short page as a PNG; removed at exit.
class PageFolder {
public:
    PageFolder() {
        std::string pattern = (fs::temp_directory_path() / "qw-bench-page-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_root = pattern + "/";
        const Raster page = MakePage(600);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = uint32_t(page.width);
        image.height = uint32_t(page.height);
        image.format = PNG_FORMAT_BGRA; // 0xAARRGGBB in little-endian memory
        if (!png_image_write_to_file(&image, PagePath().c_str(), 0, page.pixels.data(), 0,
                                     nullptr)) {
            std::fprintf(stderr, "cannot write %s: %s\n", PagePath().c_str(), image.message);
            std::exit(1);
        }
    }
    ~PageFolder() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string PagePath() const { return m_root + "page.png"; }

private:
    std::string m_root;
};

const PageFolder& Folder() {
    static PageFolder folder;
    return folder;
}

// A main window showing the tall page, without start-up or event loop, and a count of the
// page picture's changes.
class PageBench {
public:
    explicit PageBench(benchmark::State& state) : m_state(state) {
        SetCurrentPlatform(&m_hp);
        Magazine = MagazineState{};
        m_app = std::make_unique<TApplication>(m_hp);
        m_form = std::make_unique<TForm1>();
        Magazine.Form1 = m_form.get();
        m_form->SetBounds(0, 0, 1024, 768);
        m_form->SetVisible(true);
        m_form->ShowPage(Folder().PagePath());
        m_form->Image19->Picture().SetRaster(MakePage(kPageHeight), PictureFormat::Png);
        m_app->Compose().Invalidate({0, 0, kScreenWidth, kScreenHeight});
        m_app->Compose().Flush(m_hp);
        TPicture& picture = m_form->Image19->Picture();
        m_raster = picture.Pixels();
        auto repaint = picture.OnChange;
        picture.OnChange = [this, repaint] {
            ++m_pictureChanges;
            repaint();
        };
    }
    ~PageBench() {
        m_state.counters["picture_changes"] =
            double(m_pictureChanges + (m_form->Image19->Picture().Pixels() != m_raster));
        m_state.counters["composed_px_per_op"] =
            benchmark::Counter(double(m_app->Compose().ComposedPixels() - m_composedAtStart),
                               benchmark::Counter::kAvgIterations);
        m_form.reset();
        m_app.reset();
        Magazine = MagazineState{};
        SetCurrentPlatform(nullptr);
    }

    bool Ready() const { return m_form->Image19->Height() == kPageHeight; }
    void StartCounting() { m_composedAtStart = m_app->Compose().ComposedPixels(); }
    TForm1& Form() { return *m_form; }
    void Flush() { m_app->Compose().Flush(m_hp); }

private:
    benchmark::State& m_state;
    HeadlessPlatform m_hp{{1024, 768, 60}};
    std::unique_ptr<TApplication> m_app;
    std::unique_ptr<TForm1> m_form;
    const Raster* m_raster = nullptr;
    int m_pictureChanges = 0;
    uint64_t m_composedAtStart = 0;
};

constexpr int kEndLimit = 522 - kPageHeight;

void BM_WheelNotch(benchmark::State& state) {
    PageBench bench(state);
    if (!bench.Ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    TForm1& form = bench.Form();
    bool down = true;
    bool handled = false;
    bench.StartCounting();
    for (auto _ : state) {
        // Down to the end, then up to the top, and again.
        const int top = form.Image19->Top();
        if (top == kEndLimit)
            down = false;
        else if (top == 0)
            down = true;
        if (down)
            form.FormMouseWheelDown(nullptr, 0, {500, 400}, handled);
        else
            form.FormMouseWheelUp(nullptr, 0, {500, 400}, handled);
        bench.Flush();
    }
}
BENCHMARK(BM_WheelNotch)->Unit(benchmark::kMicrosecond);

void BM_Timer1Tick(benchmark::State& state) {
    PageBench bench(state);
    if (!bench.Ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    TForm1& form = bench.Form();
    Magazine.ScrollDirection = 1;
    Magazine.ScrollStep = 0;
    bench.StartCounting();
    for (auto _ : state) {
        // Presses of two seconds (20 ticks, up to 20 pixels a tick), turning at either end.
        if (Magazine.ScrollStep == 20)
            Magazine.ScrollStep = 0;
        const int top = form.Image19->Top();
        if (top == kEndLimit)
            Magazine.ScrollDirection = 2;
        else if (top == 0)
            Magazine.ScrollDirection = 1;
        form.Timer1Timer(nullptr);
        bench.Flush();
    }
}
BENCHMARK(BM_Timer1Tick)->Unit(benchmark::kMicrosecond);

void BM_Timer4Tick(benchmark::State& state) {
    PageBench bench(state);
    if (!bench.Ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    TForm1& form = bench.Form();
    // The pointer stays where it is, so the grab offset stands in for its movement: the thumb
    // sweeps its track one pixel a tick, about 46 pixels of this page.
    const int pointerY = GetCursorPos().y;
    Magazine.PageThumbDragging = true;
    int thumb = 186;
    int step = 1;
    bench.StartCounting();
    for (auto _ : state) {
        thumb += step;
        if (thumb >= 682 || thumb <= 186)
            step = -step;
        Magazine.PageThumbGrabY = pointerY - thumb;
        form.Timer4Timer(nullptr);
        bench.Flush();
    }
}
BENCHMARK(BM_Timer4Tick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
