// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs a program on the headless machine: the program thread builds its application and forms
// inside `program`, the test drives it through `hp` and reads state while it is idle.
#include "backend/headless/HeadlessPlatform.h"
#include "toolkit/Application.h"
#include "toolkit/MessageDialog.h"

#include <functional>
#include <string>

namespace qw::testing {

class Session {
public:
    explicit Session(DisplayMode desktop = {1024, 768, 60}) : hp(desktop) {
        SetCurrentPlatform(&hp);
    }
    ~Session() {
        hp.Join(true);
        SetCurrentPlatform(nullptr);
    }

    // Starts an application whose forms `build` creates; then runs its event loop.
    void Run(std::function<void(TApplication&)> build) {
        hp.Start([this, build = std::move(build)] {
            TApplication app(hp);
            app.Title = "Test";
            build(app);
            return app.Run();
        });
    }

    // The innermost open message box, or null.
    MessageDialog* TopDialog() {
        if (!Application || Application->ModalStack().empty())
            return nullptr;
        return dynamic_cast<MessageDialog*>(Application->ModalStack().back());
    }
    std::string TopDialogText() {
        MessageDialog* d = TopDialog();
        return d ? d->Text() : std::string();
    }
    // Closes the innermost message box with its OK button.
    void CloseDialog() {
        MessageDialog* d = TopDialog();
        if (!d)
            return;
        Rect r = d->OkButtonRect();
        hp.Click(r.left + 2, r.top + 2);
    }

    HeadlessPlatform hp;
};

inline int R(uint32_t argb) {
    return int((argb >> 16) & 0xFF);
}
inline int G(uint32_t argb) {
    return int((argb >> 8) & 0xFF);
}
inline int B(uint32_t argb) {
    return int(argb & 0xFF);
}

} // namespace qw::testing
