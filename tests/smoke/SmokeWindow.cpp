// SPDX-License-Identifier: GPL-2.0-or-later
// A test window on the real SDL backend: red left half, blue right half, a green square in
// the middle whose click closes the program. With QW_TRACE_STARTUP set, the backend prints a line
// once the first frame has been presented.
#include "backend/sdl/SdlPlatform.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Timer.h"

#include <cstdio>
#include <cstdlib>

using namespace qw;

namespace {
struct SmokeForm : TForm {
    TTimer idle; // QW_IDLE_TIMER_MS: a timer that ticks and changes nothing, for CPU measurements
    unsigned idleTicks = 0;
    SmokeForm() {
        SetBounds(0, 0, kScreenWidth, kScreenHeight);
        SetColor(RGB(0, 0, 255));
        auto* left = Create<TPanel>();
        left->SetBounds(0, 0, 512, 768);
        left->SetColor(RGB(255, 0, 0));
        auto* square = Create<TImage>();
        square->SetBounds(462, 334, 100, 100);
        square->Picture().SetRaster(Raster(100, 100, 0xFF00FF00u), PictureFormat::Jpeg);
        square->OnClick = [this](TObject*) { Close(); };
        OnShow = [](TObject*) {
            GetTickCount();
            CurrentPlatform()->ChangeDisplayMode({1024, 768, 0});
        };
        if (const char* ms = std::getenv("QW_IDLE_TIMER_MS")) {
            idle.SetInterval(uint32_t(std::atoi(ms)));
            idle.OnTimer = [this](TObject*) { ++idleTicks; };
            idle.SetEnabled(true);
        }
    }
};
} // namespace

int main() {
    SdlPlatform platform;
    if (!platform.Ready()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    SetCurrentPlatform(&platform);
    TApplication app(platform);
    app.Title = "Smoke";
    SmokeForm* form = nullptr;
    app.CreateForm(form);
    return app.Run();
}
