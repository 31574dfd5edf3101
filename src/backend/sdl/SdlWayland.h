// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Drawing on a Wayland compositor. SDL 2.26's Wayland driver has no window surface of its own
// (it would draw one through GL); the screen is scaled here into shared-memory buffers of the
// window's real pixel size instead and attached to SDL's own Wayland surface.
#include "system/Platform.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

struct SDL_Window;

namespace qw {

// Whether the compositor named by the environment offers a seat (SDL's Wayland driver cannot
// start on one that offers none); nullopt when no compositor answers.
std::optional<bool> WaylandCompositorHasSeat();

class WaylandPresenter {
public:
    // Binds the compositor's shared memory on SDL's connection for `window`; null, with the
    // reason in `why`, where that cannot be done.
    static std::unique_ptr<WaylandPresenter> Open(SDL_Window* window, std::string& why);
    ~WaylandPresenter();

    // Draws `rects` of the screen, scaled to `dest`, into a buffer of w x h pixels (black
    // around `dest`) and hands it to the compositor. False when no buffer could be made.
    bool Present(const Framebuffer& screen, std::span<const Rect> rects, int w, int h, Rect dest);

    struct State;

private:
    explicit WaylandPresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace qw
