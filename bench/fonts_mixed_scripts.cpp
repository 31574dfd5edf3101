// SPDX-License-Identifier: GPL-2.0-or-later
// The file list showing twelve names in as many scripts: Latin-1, Cyrillic, Greek, Vietnamese,
// Hebrew, Arabic, Japanese and an emoji, drawn from Tahoma and the fallback faces.
//
//   BM_FirstDraw      the process's first draw of that list: fontconfig's font list, the
//                     fallback faces opened, every glyph rendered and every line shaped.
//                     Run it in a fresh process (--benchmark_filter=FirstDraw) for the cold
//                     figure; it runs one iteration.
//   BM_ListRepaint    Label2 repainted over the skin, as the highlight repaints it: the
//                     background under the list recomposed and the twelve lines drawn.
//   BM_ListText       the twelve lines alone drawn onto the screen image.
//   BM_ListNewNames   twelve names never shown before (the list scrolled to new files): each
//                     line shaped afresh, faces and glyphs already at hand.
#include "app/Form1.h"
#include "backend/headless/HeadlessPlatform.h"
#include "toolkit/Application.h"
#include "toolkit/FontFallback.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace qw;

namespace {

const std::vector<std::string> kNames = {
    "Café Olé – Überraschung.mod",
    "Привет, мир.xm",
    "Ελληνικά.png",
    "Tiếng Việt.png",
    "שלום עולם.mod",
    "العربية.png",
    "日本語のファイル.png",
    "😀 party.mod",
    "Ελληνικά και English.s3m",
    "عربي + English.it",
    "ファイル名 - 曲.mp3",
    "Straße Ärger Øre.mod",
};

std::string Caption(const std::vector<std::string>& names, const std::string& suffix = {}) {
    std::string caption;
    for (size_t i = 0; i < names.size(); ++i)
        caption += (i ? "\r\n" : "") + names[i] + suffix;
    return caption;
}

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
    // The caption as the file list sets it: sized to its text, then cut at 115 pixels.
    void ShowList(const std::string& caption) {
        TLabel* label = form->Label2;
        label->SetAutoSize(true);
        label->SetCaption(caption);
        if (label->Width() > 115) {
            label->SetAutoSize(false);
            label->SetWidth(115);
        }
        label->SetVisible(true);
    }
};

void BM_FirstDraw(benchmark::State& state) {
    Skin skin;
    for (auto _ : state) {
        skin.ShowList(Caption(kNames));
        skin.form->Label2->Repaint();
    }
    state.counters["faces_opened"] = double(FontFallback::Instance().OpenedFiles().size());
    for (const std::string& f : FontFallback::Instance().OpenedFiles())
        std::fprintf(stderr, "fallback face: %s\n", f.c_str());
}
BENCHMARK(BM_FirstDraw)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ListRepaint(benchmark::State& state) {
    Skin skin;
    skin.ShowList(Caption(kNames));
    skin.form->Label2->Repaint(); // warms the caches
    for (auto _ : state)
        skin.form->Label2->Repaint();
}
BENCHMARK(BM_ListRepaint)->Unit(benchmark::kMicrosecond);

void BM_ListText(benchmark::State& state) {
    Skin skin;
    auto font = FontRenderer::For("Tahoma", -11);
    Framebuffer screen;
    PaintTarget target{screen, {0, 0, screen.width, screen.height}};
    const Rect list = Rect::FromSize(868, 194, 115, 13 * 12);
    for (auto _ : state)
        for (size_t i = 0; i < kNames.size(); ++i)
            font->DrawLine(target, kNames[i], {868, 194 + 13 * int(i)}, list, RGB(194, 194, 194));
    benchmark::DoNotOptimize(screen.pixels.data());
}
BENCHMARK(BM_ListText)->Unit(benchmark::kMicrosecond);

void BM_ListNewNames(benchmark::State& state) {
    Skin skin;
    skin.ShowList(Caption(kNames));
    skin.form->Label2->Repaint();
    long n = 0;
    for (auto _ : state) {
        // A number the names have not carried before: every line is new to the layout cache.
        skin.ShowList(Caption(kNames, " " + std::to_string(++n)));
        skin.form->Label2->Repaint();
    }
}
BENCHMARK(BM_ListNewNames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
