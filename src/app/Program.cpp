// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Program.h"

#include "app/Form1.h"
#include "skin/Form2.h"
#include "skin/SkinPictures.h"
#include "state/MagazineState.h"
#include "toolkit/Application.h"

#include <chrono>
#include <random>

namespace qw {

namespace {
std::optional<uint32_t> g_seed;
std::mt19937 g_random;
} // namespace

void SetStartupSeed(std::optional<uint32_t> seed) {
    g_seed = seed;
}

PicturePrefetch& PicturesAhead() {
    static PicturePrefetch ahead(2);
    return ahead;
}

int32_t RandomTrack(int32_t count) {
    if (count <= 0)
        return 0;
    std::uniform_int_distribution<int32_t> pick(0, count - 1);
    return pick(g_random);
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
            app.CreateForm(Magazine.Form2);
            Raster icon = SkinRaster("icon.png");
            platform.SetIcon(icon.width, icon.height, icon.pixels.data());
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
