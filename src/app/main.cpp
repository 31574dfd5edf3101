// Program entry: the magazine on the real screen, reading its content beside the executable.
#include "app/Form1.h"
#include "app/Program.h"
#include "backend/sdl/SdlPlatform.h"
#include "system/ExeFolder.h"

#include <cstdio>

int main() {
    qw::SdlPlatform platform;
    if (!platform.Ready()) {
        std::fprintf(stderr, "Quartzwell: cannot open the display (is DISPLAY set?)\n");
        return 1;
    }
    qw::SetCurrentPlatform(&platform);
    qw::SetProgramFolder(qw::ExeFolder());
    int code = qw::RunMagazine(platform);
    qw::SetCurrentPlatform(nullptr);
    return code;
}
