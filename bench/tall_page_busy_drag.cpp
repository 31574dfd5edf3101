// SPDX-License-Identifier: GPL-2.0-or-later
// A thumb drag to the end of a 681x16,000 page of text on black right after the page opens, on
// two cores kept busy by two spinning processes: the time from the drag's Timer4 tick to the
// end of the present that shows the page's end, and the time the opening took before it.
//
// The process is bound to the first two cores it may use (as taskset would), and one spinner to
// each of them, so the window's thread and the page's background coder share them with the
// spinners. The
// page is opened through ShowPage on a main window without its event loop, as
// bench_viewers_scroll does, and dragged at once; each run opens it anew. Also reported: how
// many rows the background had coded when the drag was shown (1024 is none beyond the rows coded
// before the page was handed out).
//
//   bench_tall_page_busy_drag [RUNS]       (default 15)
#include "TextPage.h"
#include "app/Form1.h"
#include "backend/headless/HeadlessPlatform.h"
#include "pictures/CodedRaster.h"
#include "state/MagazineState.h"
#include "toolkit/Application.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace qw;

namespace {

constexpr int kPageWidth = 681;
constexpr int kPageHeight = 16000;
constexpr int kPanelHeight = 522;

double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Run {
    double openMs;
    double dragMs;
    int rowsReady;
};

Run OpenAndDrag(const std::string& page) {
    HeadlessPlatform hp{{1024, 768, 60}};
    SetCurrentPlatform(&hp);
    Magazine = MagazineState{};
    Run run{};
    {
        TApplication app(hp);
        auto form = std::make_unique<TForm1>();
        Magazine.Form1 = form.get();
        form->SetBounds(0, 0, 1024, 768);
        form->SetVisible(true);
        app.GetCompositor().Invalidate({0, 0, kScreenWidth, kScreenHeight});
        app.GetCompositor().Flush(hp);
        const double t0 = NowMs();
        form->ShowPage(page);
        app.GetCompositor().Flush(hp);
        const double t1 = NowMs();
        // The thumb at the placing scale's end (612): the page's last row at the panel's foot.
        Magazine.PageThumbDragging = true;
        Magazine.PageThumbGrabY = GetCursorPos().y - 612;
        form->Timer4Timer(nullptr);
        app.GetCompositor().Flush(hp);
        const double t2 = NowMs();
        run = {t1 - t0, t2 - t1, form->Image19->Picture().Coded()->RowsReady()};
        if (form->Image19->Top() != kPanelHeight - kPageHeight) {
            std::fprintf(stderr, "the drag left the page at %d, not at its end\n",
                         form->Image19->Top());
            std::exit(1);
        }
        form.reset();
    }
    Magazine = MagazineState{};
    SetCurrentPlatform(nullptr);
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) {
        std::fprintf(stderr, "tall_page_busy_drag: needs two cores\n");
        return 2;
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            cores.push_back(cpu);
        }
    if (sched_setaffinity(0, sizeof two, &two) != 0) {
        std::perror("sched_setaffinity");
        return 2;
    }

    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "qw-bench-drag-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string page = folder + "/page.png";
    if (!bench::WriteTextPage(page, kPageWidth, kPageHeight))
        return 1;

    // One spinner on each core, so that neither is ever free (left to the scheduler, the two
    // may share one core and leave the other to the window's thread).
    std::vector<pid_t> spinners;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cores[size_t(i)], &one);
            sched_setaffinity(0, sizeof one, &one);
            for (;;)
                asm volatile("" ::: "memory");
        }
        if (pid > 0)
            spinners.push_back(pid);
    }

    std::vector<double> open, drag;
    std::vector<int> ready;
    for (int i = 0; i < runs; ++i) {
        const Run run = OpenAndDrag(page);
        open.push_back(run.openMs);
        drag.push_back(run.dragMs);
        ready.push_back(run.rowsReady);
    }
    for (pid_t pid : spinners) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    std::printf("page %dx%d, cores %d and %d, two spinning processes, %d runs\n", kPageWidth,
                kPageHeight, cores[0], cores[1], runs);
    std::printf("open (ShowPage + present):   median %.1f ms, max %.1f ms\n", Median(open),
                *std::max_element(open.begin(), open.end()));
    std::printf("drag to the end shown:       median %.1f ms, max %.1f ms (budget 50 ms)\n",
                Median(drag), *std::max_element(drag.begin(), drag.end()));
    std::printf("rows the background had coded when it was shown: min %d, max %d\n",
                *std::min_element(ready.begin(), ready.end()),
                *std::max_element(ready.begin(), ready.end()));
    return 0;
}
