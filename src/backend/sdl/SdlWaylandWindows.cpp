// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlWayland.h"

namespace qw {

// Windows has no Wayland compositor: SDL never picks its Wayland driver there, and nothing is
// ever presented through one.
struct WaylandPresenter::State {};

std::optional<bool> WaylandCompositorHasSeat() {
    return std::nullopt;
}

std::unique_ptr<WaylandPresenter> WaylandPresenter::Open(SDL_Window*, std::string& why) {
    why = "Windows has no Wayland";
    return nullptr;
}

WaylandPresenter::WaylandPresenter(std::unique_ptr<State> state) : m_state(std::move(state)) {}

WaylandPresenter::~WaylandPresenter() = default;

bool WaylandPresenter::Present(const Framebuffer&, std::span<const Rect>, int, int, Rect) {
    return false;
}

} // namespace qw
