// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlWait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qw {

namespace {

// Events pushed by threads other than the window's never reach SDL's queue while we wait on X
// ourselves: an event filter sets them aside here and rings an eventfd that the wait watches.
// SDL's queue itself keeps everything that arrives on the window's thread, in order.
class FromOtherThreads {
public:
    // Called on the window's thread with SDL's queue found empty: setting a filter flushes it
    // (an event another thread pushes in that instant, at the first wait, would be lost).
    bool Install() {
        if (m_wakeFd < 0)
            m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return false;
        m_loopThread.store(SDL_ThreadID());
        SDL_EventFilter filter = nullptr;
        void* user = nullptr;
        if (!SDL_GetEventFilter(&filter, &user) || filter != &Filter || user != this)
            SDL_SetEventFilter(&Filter, this);
        return true;
    }

    int WakeFd() const { return m_wakeFd; }

    bool Take(SDL_Event& event) {
        std::lock_guard lock(m_mutex);
        if (m_aside.empty())
            return false;
        event = m_aside.front();
        m_aside.pop_front();
        return true;
    }

    void ClearWake() {
        uint64_t count;
        while (read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }

private:
    static int Filter(void* user, SDL_Event* event) {
        auto* self = static_cast<FromOtherThreads*>(user);
        if (SDL_ThreadID() == self->m_loopThread.load())
            return 1;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_aside.push_back(*event);
        }
        const uint64_t one = 1;
        while (write(self->m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        return 0;
    }

    int m_wakeFd = -1;
    std::atomic<SDL_threadID> m_loopThread{0};
    std::mutex m_mutex;
    std::deque<SDL_Event> m_aside;
};

FromOtherThreads g_fromOthers;

// What SDL_PumpEvents leaves behind: nothing queued in Xlib or in xcb beneath it, and our
// requests flushed. That holds until the next request goes out, since only waiting for a reply
// (or writing a large request) reads from the connection behind our back; until then a poll of
// the connection alone tells whether an event has come. A pump costs a few reads of the
// socket, and the loop would otherwise run two of them for every pointer move.
struct Drained {
    Display* display = nullptr;
    unsigned long nextRequest = 0;
};
Drained g_drained;

Display* XDisplayOf(SDL_Window* window) {
    if (!window)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

void Pump(Display* display) {
    const unsigned long before = NextRequest(display);
    SDL_PumpEvents();
    // A pump that sent requests of its own may have left events in xcb's queue: not drained.
    g_drained = {NextRequest(display) == before ? display : nullptr, before};
}

bool DrainedSincePump(Display* display) {
    return g_drained.display == display && g_drained.nextRequest == NextRequest(display);
}

bool TakeQueued(SDL_Event& event) {
    return g_fromOthers.Take(event) ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool WaitThroughSdl(SDL_Event& event, int timeoutMs) {
    if (timeoutMs < 0)
        return SDL_WaitEvent(&event) != 0;
    if (timeoutMs == 0)
        return SDL_PollEvent(&event) != 0;
    return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
}

} // namespace

bool WaitSdlEvent(SDL_Window* window, SDL_Event& event, int timeoutMs) {
    Display* display = XDisplayOf(window);
    if (!display)
        return WaitThroughSdl(event, timeoutMs);
    if (TakeQueued(event))
        return true;
    if (!DrainedSincePump(display)) {
        Pump(display);
        if (TakeQueued(event))
            return true;
    }
    if (!g_fromOthers.Install())
        return WaitThroughSdl(event, timeoutMs);
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {g_fromOthers.WakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    if (ready == 0 && timeoutMs == 0)
        return false;
    if (ready > 0 && (fds[1].revents & POLLIN))
        g_fromOthers.ClearWake();
    // Also after a timeout or a signal: SDL's housekeeping (the screen saver kept off, the quit
    // event of SIGINT) runs in the pump.
    Pump(display);
    return TakeQueued(event);
}

} // namespace qw
