// Program entry: the magazine on the real screen, reading its content beside the executable.
#include "app/Form1.h"
#include "app/Program.h"
#include "audio/ModuleChannel.h"
#include "backend/sdl/SdlPlatform.h"
#include "pictures/PicturePrefetch.h"
#include "system/ExeFolder.h"

#include <cstdio>
#include <future>

int main() {
    qw::SetProgramFolder(qw::ExeFolder());
    // Before any other thread runs: the platform sets up its environment for SDL.
    qw::SdlPlatform platform;
    if (!platform.Ready()) {
        std::fprintf(stderr, "Quartzwell: cannot open the display (is DISPLAY set?)\n");
        return 1;
    }
    // Start-up's two long waits, the INFO page's decode and the module player's first set-up,
    // run on helper threads while the windows are built; start-up then takes their results in
    // its own order, as if it had done the work itself.
    qw::PrefetchPictureFile(qw::InfoPagePath());
    auto warmUp = std::async(std::launch::async, qw::audio::WarmUpModuleDecoder);
    qw::SetCurrentPlatform(&platform);
    int code = qw::RunMagazine(platform);
    qw::SetCurrentPlatform(nullptr);
    return code;
}
