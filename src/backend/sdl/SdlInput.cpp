// SPDX-License-Identifier: GPL-2.0-or-later
// Input: SDL events translated to the toolkit's, pointer places mapped through the letterbox,
// and auto-repeats that a slow handler would let queue up dropped.
#include "backend/sdl/SdlPlatform.h"

#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlKeys.h"
#include "backend/sdl/SdlWait.h"
#include "system/KeyRepeats.h"

#include <SDL.h>

#include <algorithm>

namespace qw {

namespace {

unsigned ShiftState(Uint16 mod, Uint32 buttons) {
    unsigned s = 0;
    if (mod & KMOD_SHIFT)
        s |= ssShift;
    if (mod & KMOD_CTRL)
        s |= ssCtrl;
    if (mod & KMOD_ALT)
        s |= ssAlt;
    if (buttons & SDL_BUTTON_LMASK)
        s |= ssLeft;
    if (buttons & SDL_BUTTON_RMASK)
        s |= ssRight;
    if (buttons & SDL_BUTTON_MMASK)
        s |= ssMiddle;
    return s;
}

} // namespace

Point SdlPlatform::MapPointer(int x, int y) const {
    // SDL gives places in the window's units, which on a scaled Wayland output are not pixels.
    if (m_wayland && m_windowW > 0 && m_windowH > 0 &&
        (m_windowW != m_pixelW || m_windowH != m_pixelH)) {
        x = int(int64_t(x) * m_pixelW / m_windowW);
        y = int(int64_t(y) * m_pixelH / m_windowH);
    }
    if (!m_letterbox || m_dest.Empty())
        return {x, y};
    auto map = [](int v, int origin, int extent, int size) {
        int64_t d = int64_t(v - origin) * size;
        return int(d >= 0 ? d / extent : (d - extent + 1) / extent);
    };
    return {map(x, m_dest.left, m_dest.Width(), kScreenWidth),
            map(y, m_dest.top, m_dest.Height(), kScreenHeight)};
}

bool SdlPlatform::Translate(const SDL_Event& e, InputEvent& out) {
    switch (e.type) {
    case SDL_QUIT:
        out = InputEvent(InputEvent::Type::Quit);
        return true;
    case SDL_AUDIODEVICEREMOVED:
        // The engine goes on silently and reopens a device in the background; the reader
        // sees nothing of it.
        if (!e.adevice.iscapture)
            SdlAudioDeviceRemoved(e.adevice.which);
        return false;
    case SDL_MOUSEMOTION:
        out = InputEvent(InputEvent::Type::MouseMove);
        m_cursor = out.pos = MapPointer(e.motion.x, e.motion.y);
        out.shift = ShiftState(SDL_GetModState(), e.motion.state);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton b;
        if (e.button.button == SDL_BUTTON_LEFT)
            b = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            b = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
            b = MouseButton::Middle;
        else
            return false;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        out = InputEvent(down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp);
        out.button = b;
        m_cursor = out.pos = MapPointer(e.button.x, e.button.y);
        out.shift = ShiftState(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
        // A press of any button keeps the pointer ours until every button is up again, even
        // off the window (the toolkit's capture needs the release wherever it happens).
        const unsigned bit = 1u << unsigned(b);
        m_buttonsHeld = down ? m_buttonsHeld | bit : m_buttonsHeld & ~bit;
        SDL_CaptureMouse(m_buttonsHeld != 0 ? SDL_TRUE : SDL_FALSE);
        return true;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.y == 0)
            return false;
        out = InputEvent(InputEvent::Type::Wheel);
        out.wheelDelta =
            (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
        out.pos = m_cursor;
        out.shift = ShiftState(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        out = KeyEvent(e);
        out.shift = ShiftState(e.key.keysym.mod, SDL_GetMouseState(nullptr, nullptr));
        return true;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED)
            NewScreenGeneration(); // SDL makes the window surface anew
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED) {
            UpdateLayout();
            PresentAll();
        }
        if (m_lentLost) {
            // The screen image was in the old surface: the toolkit composes it again.
            m_lentLost = false;
            out = InputEvent(InputEvent::Type::Wake);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool SdlPlatform::WaitEvent(InputEvent& event, std::optional<uint32_t> deadlineTick) {
    if (!m_ready) {
        // No display: nothing will ever arrive; sleep until the deadline.
        if (deadlineTick) {
            int32_t wait = int32_t(*deadlineTick - TickCount());
            if (wait > 0)
                SDL_Delay(Uint32(wait));
            return false;
        }
        event = InputEvent(InputEvent::Type::Quit);
        return true;
    }
    // While the pointer moves, its moves are read in batches 25 ms apart (40 a second; a
    // highlight that follows the pointer needs no more): each wake of the loop costs more than
    // handling a move. Any other input ends the batching at once.
    constexpr int kPointerBatchMs = 25;
    for (;;) {
        SDL_Event e;
        int wait = -1;
        if (deadlineTick)
            wait = std::max(0, int(int32_t(*deadlineTick - TickCount())));
        if (!WaitSdlEvent(m_window, e, wait, kPointerBatchMs)) {
            if (deadlineTick && int32_t(TickCount() - *deadlineTick) >= 0)
                return false;
            continue;
        }
        if (!Translate(e, event))
            continue;
        if (event.type == InputEvent::Type::KeyDown && event.repeat && !DropQueuedRepeats(event))
            continue;
        return true;
    }
}

InputEvent SdlPlatform::KeyEvent(const SDL_Event& e) {
    InputEvent out(e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
    out.key = VirtualKeyFor(e.key.keysym);
    out.repeat = e.type == SDL_KEYDOWN && e.key.repeat != 0;
    return out;
}

bool SdlPlatform::DropQueuedRepeats(const InputEvent& repeat) {
    // What the keyboard sent while the last handler ran is in the queue now.
    SDL_PumpEvents();
    RepeatFilter filter(repeat);
    SDL_FilterEvents(
        [](void* user, SDL_Event* e) -> int {
            if (e->type != SDL_KEYDOWN && e->type != SDL_KEYUP)
                return 1;
            return static_cast<RepeatFilter*>(user)->Keep(KeyEvent(*e)) ? 1 : 0;
        },
        &filter);
    return filter.HandOut();
}

} // namespace qw
