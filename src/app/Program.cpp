// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Program.h"

#include "app/Form1.h"
#include "audio/AudioEngine.h"
#include "audio/ModuleChannel.h"
#include "navigation/MusicLibrary.h"
#include "player/TrackAhead.h"
#include "skin/Form2.h"
#include "skin/SkinPictures.h"
#include "state/MagazineState.h"
#include "system/ThreadPriority.h"
#include "toolkit/Application.h"

#include <chrono>
#include <random>

namespace qw {

namespace {
std::optional<uint32_t> g_seed;
std::mt19937 g_random;

int32_t RandomTrackFrom(std::mt19937& random, int32_t count) {
    if (count <= 0)
        return 0;
    std::uniform_int_distribution<int32_t> pick(0, count - 1);
    return pick(random);
}

} // namespace

void SetStartupSeed(std::optional<uint32_t> seed) {
    g_seed = seed;
}

PicturePrefetch& PicturesAhead() {
    static PicturePrefetch ahead(2);
    return ahead;
}

int32_t RandomTrack(int32_t count) {
    return RandomTrackFrom(g_random, count);
}

void OpenFirstTrackAhead(const std::function<void()>& opened) {
    // The module player's one-time set-up, when start-up does not need it: only with time the
    // machine has to spare, so that it does not slow the first frame down.
    auto warmUpWhenIdle = [&] {
        if (opened)
            opened();
        LowerThisThreadPriority();
        audio::WarmUpModuleDecoder();
    };
    // Without a seed chosen before the run, the draw cannot be known yet.
    if (!g_seed) {
        warmUpWhenIdle();
        return;
    }
    std::vector<std::string> paths;
    TDirectoryListBox categories, category;
    TFileListBox files;
    ListMusicLibrary(categories, category, files, [&](const std::string&, std::string path) {
        paths.push_back(std::move(path));
    });
    if (paths.empty()) {
        warmUpWhenIdle();
        return;
    }
    // The run's generator will start from the same seed, and start-up's draw is its first.
    std::mt19937 random(*g_seed);
    if (!OpenTrackAhead(paths[size_t(RandomTrackFrom(random, int32_t(paths.size())))]))
        warmUpWhenIdle();
    else if (opened)
        opened();
}

int RunMagazine(Platform& platform) {
    Magazine = MagazineState{};
    g_random.seed(g_seed ? *g_seed
                         : uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    int exitCode = 0;
    {
        TApplication app(platform);
        app.Title = "Quartzwell";
        try {
            app.CreateForm(Magazine.Form1);
            // Start-up has played its first track, or never will.
            audio::AudioEngine::Instance().DropAhead();
            app.CreateForm(Magazine.Form2);
            platform.SetIcon([] {
                Raster icon = SkinRaster("icon.png");
                return Platform::WindowIcon{icon.width, icon.height, std::move(icon.pixels)};
            });
            exitCode = app.Run();
        } catch (const ProgramHalt& halt) {
            exitCode = halt.exitCode;
        }
    }
    Magazine = MagazineState{};
    PicturesAhead().Clear();
    return exitCode;
}

} // namespace qw
