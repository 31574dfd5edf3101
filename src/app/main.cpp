// SPDX-License-Identifier: GPL-2.0-or-later
// Program entry: the magazine on the real screen, reading its content beside the executable.
#include "app/Form1.h"
#include "app/Program.h"
#include "backend/sdl/SdlPlatform.h"
#include "pictures/PngDecoder.h"
#include "system/Cpus.h"
#include "system/ExeFolder.h"
#include "system/ProcessSetup.h"

#include <chrono>
#include <future>
#include <mutex>

namespace {
// A page of more pixels takes longer to decode than a module's first open, with libopenmpt's
// one-time set-up (both about 15 ms on the development machine).
constexpr uint64_t kPagePixelsLongerThanFirstOpen = 3'500'000;
} // namespace

int main() {
    // A freed picture does not stay resident in the heap.
    qw::TuneHeapForLargeBlocks();
    qw::SetProgramFolder(qw::ExeFolder());
    qw::SdlPlatform::PrepareEnvironment();
    // The run's seed is chosen now, so that the first track's draw can be known ahead.
    qw::SetStartupSeed(uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    // Start-up's long jobs that need no display, the INFO page's decode and the first track's
    // open (with the module player's one-time set-up), run on helper threads while SDL opens
    // the display and the windows are built; start-up then takes their results in its own
    // order, as if it had done the work itself. With two cores, three jobs at once would only
    // hold the longest back: unless the page is the longest job, it is read ahead only when the
    // track is open before SDL has opened the display, and otherwise by start-up itself, with
    // the display open.
    std::once_flag infoPage;
    auto readInfoPageAhead = [&infoPage] {
        std::call_once(infoPage,
                       [] { qw::PicturesAhead().Start(qw::InfoPagePath(), qw::PictureUse::Page); });
    };
    if (qw::UsableCpuCount() > 2 ||
        qw::DeclaredPngPixels(qw::InfoPagePath()) > kPagePixelsLongerThanFirstOpen)
        readInfoPageAhead();
    auto trackAhead = std::async(std::launch::async, qw::OpenFirstTrackAhead, readInfoPageAhead);
    qw::SdlPlatform platform;
    std::call_once(infoPage, [] {});
    if (!platform.Ready()) {
        qw::ReportStartFailure(platform.StartFailure());
        return 1;
    }
    qw::SetCurrentPlatform(&platform);
    int code = qw::RunMagazine(platform);
    qw::SetCurrentPlatform(nullptr);
    return code;
}
