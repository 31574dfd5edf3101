// SPDX-License-Identifier: GPL-2.0-or-later
// A hover change on the real screen: one 63x13 overlay lit or darkened, recomposed and presented
// through the SDL backend's window surface (and recomposed only, without the present), against
// one full 1024x768 recomposition of the skin (and, for scale, a full recomposition presented
// whole). Run under X (e.g. Xvfb). The three
// are measured in alternating rounds in one process; each figure is the median over the rounds
// of the process CPU time (all threads) per operation.
#include "app/Form1.h"
#include "backend/sdl/SdlPlatform.h"
#include "toolkit/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace qw;

namespace {

double CpuMicros() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

template <class F> double PerCall(int n, F&& f) {
    double start = CpuMicros();
    for (int i = 0; i < n; ++i)
        f();
    return (CpuMicros() - start) / n;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    SdlPlatform sdl;
    if (!sdl.Ready()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    SetCurrentPlatform(&sdl);
    {
        TApplication app(sdl);
        auto form = std::make_unique<TForm1>(); // the skin's components, without start-up
        form->SetBounds(0, 0, 1024, 768);
        form->SetVisible(true);
        sdl.ShowScreen(true);
        sdl.ChangeDisplayMode({1024, 768, 0});
        Compositor& c = app.GetCompositor();
        c.Compose({0, 0, 1024, 768});
        c.NoteDirectWrite({0, 0, 1024, 768});
        c.Flush(sdl);

        bool lit = false;
        auto hover = [&] {
            lit = !lit;
            form->Image2->SetVisible(lit);
            c.Flush(sdl);
        };
        auto hoverRecompose = [&] {
            lit = !lit;
            form->Image2->SetVisible(lit);
            c.ComposePending();
        };
        auto full = [&] { c.Compose({0, 0, 1024, 768}); };
        auto fullPresented = [&] {
            c.Compose({0, 0, 1024, 768});
            c.NoteDirectWrite({0, 0, 1024, 768});
            c.Flush(sdl);
        };
        uint64_t presentedBefore = c.PresentedPixels();
        for (int i = 0; i < 10; ++i)
            hover();
        double presentedPerHover = double(c.PresentedPixels() - presentedBefore) / 10;
        std::vector<double> hoverUs, recomposeUs, fullUs, fullPresentedUs;
        for (int r = 0; r < rounds; ++r) {
            hoverUs.push_back(PerCall(400, hover));
            recomposeUs.push_back(PerCall(400, hoverRecompose));
            c.Flush(sdl);
            fullUs.push_back(PerCall(100, full));
            fullPresentedUs.push_back(PerCall(50, fullPresented));
        }
        double h = Median(hoverUs), f = Median(fullUs), fp = Median(fullPresentedUs);
        std::printf("hover_change_us %.2f\n", h);
        std::printf("hover_recompose_only_us %.2f\n", Median(recomposeUs));
        std::printf("full_recomposition_us %.1f\n", f);
        std::printf("full_recomposition_presented_us %.1f\n", fp);
        std::printf("presented_px_per_hover %.0f\n", presentedPerHover);
        std::printf("ratio 1/%.1f\n", f / h);
        form.reset();
    }
    SetCurrentPlatform(nullptr);
    return 0;
}
