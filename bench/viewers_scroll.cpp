// SPDX-License-Identifier: GPL-2.0-or-later
// A 681x200,000 page of text on black, written as a real PNG file and opened through ShowPage:
//
//  - the scroll ticks at the page's top, middle and end: one wheel notch, one Timer1 tick of the
//    held arrow-key scroll and one Timer4 tick of a thumb drag, each with the recomposition and
//    present of what it changed. The handlers run straight on a main window without its event
//    loop, so the figure is the work itself. The page's picture is watched: any change of it
//    during a run is reported in the picture_changes counter (expected 0: scrolling loads
//    nothing);
//  - opening the page (ShowPage and the repaint), against a plain libpng decode of the same
//    file, the two interleaved in each iteration, in processor time of this thread;
//  - the peak resident memory of the whole program holding the page: the real magazine run
//    headless in a fresh process over a magazine whose ASCII category holds the page, the page
//    opened with the pointer and scrolled to its middle and end, then the process's VmHWM.
//
//   bench_viewers_scroll                        the benchmarks, then the peak memory (console
//                                               output only)
//   bench_viewers_scroll --peak-memory <folder> [page]   (used by the above)
#include "PlainPng.h"
#include "TextPage.h"
#include "app/Form1.h"
#include "app/Program.h"
#include "backend/headless/HeadlessPlatform.h"
#include "state/MagazineState.h"
#include "toolkit/Application.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace qw;

namespace {

namespace fs = std::filesystem;

constexpr int kPageWidth = 681;
constexpr int kPageHeight = 200000;
constexpr int kPanelHeight = 522;
constexpr int kEndLimit = kPanelHeight - kPageHeight;

// A magazine folder: a short INFO page and the tall page in MAG/ASCII/pages; removed at exit.
class PageFolder {
public:
    PageFolder() {
        std::string pattern = (fs::temp_directory_path() / "qw-bench-page-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_root = pattern + "/";
        fs::create_directories(m_root + "MAG/ASCII/pages");
        if (!bench::WriteTextPage(m_root + "quartzwell.png", kPageWidth, 1522) ||
            !bench::WriteTextPage(PagePath(), kPageWidth, kPageHeight))
            std::exit(1);
    }
    ~PageFolder() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const std::string& Root() const { return m_root; }
    std::string PagePath() const { return m_root + "MAG/ASCII/pages/page.png"; }

private:
    std::string m_root;
};

const PageFolder& Folder() {
    static PageFolder folder;
    return folder;
}

// Where in the page a scroll benchmark runs: its first screenful, its middle, its last.
enum Place { Top, Middle, End };

// The upper of the two tops a benchmark moves the page between, `distance` apart: the page's
// top, its middle, or `distance` above its end.
int UpperTopAt(int64_t place, int distance) {
    return place == Top ? 0 : place == Middle ? kEndLimit / 2 : kEndLimit + distance;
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
        m_app->GetCompositor().Invalidate({0, 0, kScreenWidth, kScreenHeight});
        m_app->GetCompositor().Flush(m_hp);
        TPicture& picture = m_form->Image19->Picture();
        m_page = picture.Coded();
        auto repaint = picture.OnChange;
        picture.OnChange = [this, repaint] {
            ++m_pictureChanges;
            repaint();
        };
    }
    ~PageBench() {
        if (m_scrolled) {
            m_state.counters["picture_changes"] =
                double(m_pictureChanges + (m_form->Image19->Picture().Coded() != m_page));
            m_state.counters["composed_px_per_op"] = benchmark::Counter(
                double(m_app->GetCompositor().ComposedPixels() - m_composedAtStart),
                benchmark::Counter::kAvgIterations);
        }
        m_form.reset();
        m_app.reset();
        Magazine = MagazineState{};
        SetCurrentPlatform(nullptr);
    }

    bool Ready() const { return m_page && m_form->Image19->Height() == kPageHeight; }
    // Puts the page at `top` and repaints, before the timed scrolling.
    void PlaceAt(int top) {
        m_form->Image19->SetTop(top);
        m_form->PageThumbFromTop();
        Flush();
        m_composedAtStart = m_app->GetCompositor().ComposedPixels();
        m_scrolled = true;
    }
    TForm1& Form() { return *m_form; }
    void Flush() { m_app->GetCompositor().Flush(m_hp); }

private:
    benchmark::State& m_state;
    HeadlessPlatform m_hp{{1024, 768, 60}};
    std::unique_ptr<TApplication> m_app;
    std::unique_ptr<TForm1> m_form;
    const CodedRaster* m_page = nullptr;
    int m_pictureChanges = 0;
    uint64_t m_composedAtStart = 0;
    bool m_scrolled = false;
};

// Each scroll benchmark goes back and forth around its place, so every tick shows new rows of
// that part of the page.
void BM_WheelNotch(benchmark::State& state) {
    PageBench bench(state);
    if (!bench.Ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    TForm1& form = bench.Form();
    const int upper = UpperTopAt(state.range(0), 60);
    bench.PlaceAt(upper);
    bool handled = false;
    for (auto _ : state) {
        if (form.Image19->Top() >= upper)
            form.FormMouseWheelDown(nullptr, 0, {500, 400}, handled);
        else
            form.FormMouseWheelUp(nullptr, 0, {500, 400}, handled);
        bench.Flush();
    }
}
BENCHMARK(BM_WheelNotch)
    ->Arg(Top)
    ->Arg(Middle)
    ->Arg(End)
    ->ArgName("top_middle_end")
    ->Unit(benchmark::kMicrosecond);

void BM_Timer1Tick(benchmark::State& state) {
    PageBench bench(state);
    if (!bench.Ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    TForm1& form = bench.Form();
    const int upper = UpperTopAt(state.range(0), 20);
    bench.PlaceAt(upper);
    for (auto _ : state) {
        // A held key at the speed it reaches after two seconds, 20 pixels a tick.
        Magazine.ScrollStep = 19;
        Magazine.ScrollDirection = form.Image19->Top() >= upper ? 1 : 2;
        form.Timer1Timer(nullptr);
        bench.Flush();
    }
}
BENCHMARK(BM_Timer1Tick)
    ->Arg(Top)
    ->Arg(Middle)
    ->Arg(End)
    ->ArgName("top_middle_end")
    ->Unit(benchmark::kMicrosecond);

void BM_Timer4Tick(benchmark::State& state) {
    PageBench bench(state);
    if (!bench.Ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    TForm1& form = bench.Form();
    // The drag track's top (which the drag never takes above 186, about 3700 rows down), the
    // middle of the placing scale, and its end; one thumb pixel is about 460 rows of this page,
    // so every tick shows a whole new screenful. The pointer stays where it is, so the grab
    // offset stands in for its movement.
    const int thumbs[] = {186, 395, 611};
    const int thumb = thumbs[state.range(0)];
    const int pointerY = GetCursorPos().y;
    bench.PlaceAt(0);
    Magazine.PageThumbDragging = true;
    int step = 0;
    for (auto _ : state) {
        step ^= 1;
        Magazine.PageThumbGrabY = pointerY - (thumb + step);
        form.Timer4Timer(nullptr);
        bench.Flush();
    }
}
BENCHMARK(BM_Timer4Tick)
    ->Arg(Top)
    ->Arg(Middle)
    ->Arg(End)
    ->ArgName("top_middle_end")
    ->Unit(benchmark::kMicrosecond);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Opening the page as the file list does (ShowPage, then the repaint), and the plain decode of
// the same file, one after the other in every iteration so that both see the same machine. The
// plain decode that keeps no image (rows_only) is the stricter reference.
void BM_OpenPageVsPlainLibpng(benchmark::State& state) {
    PageBench bench(state);
    if (!bench.Ready()) {
        state.SkipWithError("the page did not load");
        return;
    }
    const std::string path = Folder().PagePath();
    double openMs = 0, plainMs = 0, rowsOnlyMs = 0;
    for (auto _ : state) {
        double t0 = ThreadCpuMs();
        bench.Form().ShowPage(path);
        bench.Flush();
        double t1 = ThreadCpuMs();
        benchmark::DoNotOptimize(qw::bench::PlainPng(path));
        double t2 = ThreadCpuMs();
        benchmark::DoNotOptimize(qw::bench::PlainPng(path, true));
        double t3 = ThreadCpuMs();
        openMs += t1 - t0;
        plainMs += t2 - t1;
        rowsOnlyMs += t3 - t2;
    }
    const double n = double(state.iterations());
    state.counters["open_cpu_ms"] = openMs / n;
    state.counters["plain_cpu_ms"] = plainMs / n;
    state.counters["ratio"] = openMs / plainMs;
    state.counters["plain_rows_only_cpu_ms"] = rowsOnlyMs / n;
    state.counters["ratio_rows_only"] = openMs / rowsOnlyMs;
}
// Medians of several repetitions: the machines this runs on are shared.
BENCHMARK(BM_OpenPageVsPlainLibpng)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length);
    return -1;
}

// In a fresh process: the magazine over `folder`, the page opened from the ASCII section and
// scrolled to its middle and end (or, without `openPage`, only started), then the peak
// resident size of the whole process.
int MeasurePeakMemory(const std::string& folder, bool openPage) {
    // As the program's main() does, so that the heap behaves as in the real program.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    HeadlessPlatform hp{{1024, 768, 60}};
    SetCurrentPlatform(&hp);
    SetProgramFolder(folder);
    SetStartupSeed(1);
    hp.Start([&hp] { return RunMagazine(hp); });
    int height = 0, endTop = 0;
    if (openPage) {
        hp.MoveMouse(300, 166); // the ASCII word
        hp.Click(300, 166);
        hp.MoveMouse(196, 192); // the category
        hp.Press();
        hp.Release();
        hp.MoveMouse(872, 200); // the page, the list's first line
        hp.Press();
        hp.Release();
        hp.MoveMouse(855, Magazine.Form1->Image21->Top() + 4); // the page thumb, to the middle
        hp.Press();
        hp.MoveMouse(855, 399);
        hp.Advance(20);
        hp.Release();
        hp.Wheel(-1);
        hp.MoveMouse(855, Magazine.Form1->Image21->Top() + 4); // and past the end
        hp.Press();
        hp.MoveMouse(855, 700);
        hp.Advance(20);
        hp.Release();
        hp.Wheel(-1);
        height = Magazine.Form1->Image19->Height();
        endTop = Magazine.Form1->Image19->Top();
    }
    const long peakKb = StatusKilobytes("VmHWM:");
    hp.Join(true);
    SetCurrentPlatform(nullptr);
    std::printf("%ld %d %d\n", peakKb, height, endTop);
    return 0;
}

void ReportPeakMemory(bool openPage) {
    const std::string output = Folder().Root() + "peak.txt";
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string folder = Folder().Root();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv = {self.data(), const_cast<char*>("--peak-memory"), folder.data()};
    if (openPage)
        argv.push_back(const_cast<char*>("page"));
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    long peakKb = -1;
    int height = 0, endTop = 0;
    if (FILE* f = std::fopen(output.c_str(), "r")) {
        if (std::fscanf(f, "%ld %d %d", &peakKb, &height, &endTop) != 3)
            peakKb = -1;
        std::fclose(f);
    }
    if (openPage)
        std::printf("  with the %dx%d page open, scrolled to its middle and its end (Top %d): "
                    "%.1f MB (budget 100 MB)\n",
                    kPageWidth, height, endTop, double(peakKb) / 1024);
    else
        std::printf("  the same magazine started, the page not opened: %.1f MB\n",
                    double(peakKb) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--peak-memory") == 0)
        return MeasurePeakMemory(argv[2], argc >= 4);
    // The memory report is text: it follows the console output only, not JSON or CSV.
    bool console = true;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0)
            console = std::strcmp(argv[i] + 19, "console") == 0;
    benchmark::Initialize(&argc, argv);
    Folder(); // the files are written before any timing
    benchmark::RunSpecifiedBenchmarks();
    if (console) {
        std::printf("\nPeak resident memory of the whole program (VmHWM), each in a fresh "
                    "process:\n");
        ReportPeakMemory(false);
        ReportPeakMemory(true);
    }
    benchmark::Shutdown();
    return 0;
}
