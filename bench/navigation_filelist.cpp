// SPDX-License-Identifier: GPL-2.0-or-later
// Dragging the file list's thumb across a category of 10,000 files. Each Timer4 tick moves the
// thumb one pixel, which moves the twelve-line window by about 64 files: the list text is
// rebuilt, the chosen line's highlight redrawn, and the changes composed and presented.
//
// Two ways: the list branch of the tick called straight on a main window without its event
// loop (the work itself), and a real drag through the headless machine's input queue and
// virtual clock (the work plus the hand-over between the driving thread and the program's).
#include "app/Form1.h"
#include "app/Program.h"
#include "backend/headless/HeadlessPlatform.h"
#include "state/MagazineState.h"
#include "toolkit/Application.h"
#include "toolkit/MessageDialog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace qw;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kThumbTopMin = 190;
constexpr int kThumbTopMax = 346;

// A magazine folder with MAG/ASCII/big holding kFiles files; removed at exit.
class Magazine10k {
public:
    Magazine10k() {
        std::string pattern = (fs::temp_directory_path() / "qw-bench-nav-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_root = pattern + "/";
        const std::string category = m_root + "MAG/ASCII/big/";
        fs::create_directories(category);
        char name[64];
        for (int i = 0; i < kFiles; ++i) {
            // Mixed case and names wider than the list, as real magazines have.
            std::snprintf(name, sizeof name, "%s %05d - a long title.txt",
                          i % 2 ? "Track" : "track", i);
            std::ofstream(category + name) << "x";
        }
    }
    ~Magazine10k() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
};

const std::string& MagazineFolder() {
    static Magazine10k magazine;
    return magazine.Root();
}

// The thumb's next top on a sweep from end to end and back, one pixel per tick.
class Sweep {
public:
    int Next() {
        m_top += m_step;
        if (m_top >= kThumbTopMax || m_top <= kThumbTopMin)
            m_step = -m_step;
        return m_top;
    }

private:
    int m_top = kThumbTopMin;
    int m_step = 1;
};

// The list branch of the tick on a main window without start-up or event loop: the ASCII
// section open, its category listed, its first file chosen.
void BM_ListThumbTick(benchmark::State& state) {
    HeadlessPlatform hp({1024, 768, 60});
    SetCurrentPlatform(&hp);
    SetProgramFolder(MagazineFolder());
    Magazine = MagazineState{};
    {
        TApplication app(hp);
        auto form = std::make_unique<TForm1>();
        form->SetBounds(0, 0, 1024, 768);
        form->SetVisible(true);
        form->Image2Click(nullptr);
        form->Image23MouseDown(nullptr, mbLeft, 0, 0, 0);
        form->Label2MouseDown(nullptr, mbLeft, 0, 0, 0);
        app.GetCompositor().Flush(hp);
        if (form->FileListBox1.Items().size() != size_t(kFiles) || Magazine.SelectedFile != 0) {
            state.SkipWithError("the category did not open");
            return;
        }
        // The pointer stays where it is, so the grab offset stands in for its movement:
        // the handler computes the pointer's row minus the offset.
        const int pointerY = GetCursorPos().y;
        Magazine.ListThumbDragging = true;
        Sweep sweep;
        int rebuilds = 0;
        for (auto _ : state) {
            const int rendered = Magazine.RenderedListTop;
            Magazine.ListThumbGrabY = pointerY - sweep.Next();
            form->ListThumbTick();
            app.GetCompositor().Flush(hp);
            rebuilds += Magazine.RenderedListTop != rendered;
        }
        state.counters["rebuilds_per_tick"] = double(rebuilds) / double(state.iterations());
    }
    Magazine = MagazineState{};
    SetCurrentPlatform(nullptr);
}
BENCHMARK(BM_ListThumbTick)->Unit(benchmark::kMicrosecond);

// The same drag as a person makes it, on the whole program: the pointer moves one row, then
// the virtual clock moves 10 ms and Timer4 fires.
void BM_ListThumbDragThroughEvents(benchmark::State& state) {
    HeadlessPlatform hp({1280, 1024, 60});
    SetCurrentPlatform(&hp);
    SetProgramFolder(MagazineFolder());
    SetStartupSeed(1);
    hp.Start([&hp] { return RunMagazine(hp); });
    // The magazine has no INFO page: close the start-up message about it.
    if (Application && !Application->ModalStack().empty())
        if (auto* box = dynamic_cast<MessageDialog*>(Application->ModalStack().back())) {
            Rect ok = box->OkButtonRect();
            hp.Click(ok.left + 2, ok.top + 2);
        }
    hp.MoveMouse(300, 166); // lights ASCII
    hp.Click(300, 166);
    hp.MoveMouse(196, 192); // the first category
    hp.Press();
    hp.Release();
    hp.MoveMouse(870, 198); // its first file
    hp.Press();
    hp.Release();
    if (Magazine.SelectedFile != 0) {
        state.SkipWithError("the category did not open");
        hp.Join(true);
        SetCurrentPlatform(nullptr);
        return;
    }
    hp.MoveMouse(996, kThumbTopMin + 5);
    hp.Press();
    Sweep sweep;
    int rebuilds = 0;
    for (auto _ : state) {
        const int rendered = Magazine.RenderedListTop;
        hp.MoveMouse(996, sweep.Next() + 5);
        hp.Advance(10);
        rebuilds += Magazine.RenderedListTop != rendered;
    }
    state.counters["rebuilds_per_tick"] = double(rebuilds) / double(state.iterations());
    hp.Release();
    hp.Join(true);
    SetStartupSeed(std::nullopt);
    SetCurrentPlatform(nullptr);
}
BENCHMARK(BM_ListThumbDragThroughEvents)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
