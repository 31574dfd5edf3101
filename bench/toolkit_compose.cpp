// SPDX-License-Identifier: GPL-2.0-or-later
// What a repaint costs: one full recomposition of the skin (about 30 components), a plain frame
// copy for scale, and a hover change (one 63x13 overlay lit or darkened), recomposed and
// presented to the headless screen.
#include "app/Form1.h"
#include "backend/headless/HeadlessPlatform.h"
#include "toolkit/Application.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

using namespace qw;

namespace {

struct Skin {
    HeadlessPlatform hp{{1024, 768, 60}};
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm1> form;
    Skin() {
        SetCurrentPlatform(&hp);
        app = std::make_unique<TApplication>(hp);
        form = std::make_unique<TForm1>(); // the skin's components, without start-up
        form->SetBounds(0, 0, 1024, 768);
        form->SetVisible(true);
        app->GetCompositor().Flush(hp);
    }
    ~Skin() {
        form.reset();
        app.reset();
        SetCurrentPlatform(nullptr);
    }
};

void BM_FullRecomposition(benchmark::State& state) {
    Skin skin;
    Compositor& c = skin.app->GetCompositor();
    for (auto _ : state) {
        c.Compose({0, 0, 1024, 768});
        benchmark::DoNotOptimize(c.Screen().pixels.data());
    }
}
BENCHMARK(BM_FullRecomposition)->Unit(benchmark::kMicrosecond);

void BM_PlainFrameCopy(benchmark::State& state) {
    Framebuffer a, b;
    for (auto _ : state) {
        std::memcpy(b.pixels.data(), a.pixels.data(), a.pixels.size() * 4);
        benchmark::DoNotOptimize(b.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMicrosecond);

void BM_HoverChange(benchmark::State& state) {
    Skin skin;
    Compositor& c = skin.app->GetCompositor();
    bool lit = false;
    uint64_t pixelsBefore = c.ComposedPixels();
    for (auto _ : state) {
        lit = !lit;
        skin.form->Image2->SetVisible(lit);
        c.Flush(skin.hp);
    }
    state.counters["composed_px_per_change"] =
        double(c.ComposedPixels() - pixelsBefore) / double(state.iterations());
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMicrosecond);

// The background's mouse-move handler with the pointer still over the same lit word: eleven
// tests, no visible change, so nothing may be recomposed.
void BM_HoverMoveWithoutChange(benchmark::State& state) {
    Skin skin;
    Compositor& c = skin.app->GetCompositor();
    skin.form->Image1MouseMove(nullptr, 0, 300, 165);
    c.Flush(skin.hp);
    uint64_t pixelsBefore = c.ComposedPixels();
    int x = 0;
    for (auto _ : state) {
        skin.form->Image1MouseMove(nullptr, 0, 290 + (x++ & 7), 165);
        c.Flush(skin.hp);
    }
    state.counters["composed_px_per_move"] =
        double(c.ComposedPixels() - pixelsBefore) / double(state.iterations());
}
BENCHMARK(BM_HoverMoveWithoutChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
