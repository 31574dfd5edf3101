// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlWait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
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

// Events pushed by threads other than the window's would not end a wait on the X connection:
// an event filter sets them aside here instead of in SDL's queue and rings an eventfd that the
// wait watches. SDL's queue keeps everything that arrives on the window's thread, in order.
class FromOtherThreads {
public:
    // Called on the window's thread before each wait; false when no eventfd could be made.
    bool Install() {
        if (m_wakeFd < 0)
            m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return false;
        m_loopThread.store(SDL_ThreadID());
        SDL_EventFilter filter = nullptr;
        void* user = nullptr;
        if (SDL_GetEventFilter(&filter, &user) && filter == &Filter && user == this)
            return true;
        // Setting a filter flushes SDL's queue: what it holds goes first into ours.
        std::lock_guard lock(m_mutex);
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            m_aside.push_back(event);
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

// The X connection as the loop reads it. A pump (SDL_PumpEvents) costs a few reads of the
// socket, and every wake of the loop costs more than handling a pointer move, so:
// - after a pump nothing is left queued in Xlib or in xcb beneath it and our requests are
//   flushed, and that holds until the next request goes out (only waiting for a reply, or
//   writing a large request, reads from the connection behind our back): until then a poll of
//   the connection alone tells whether an event has come, and no pump is needed before it;
// - while the pointer moves, the connection is read once a batch interval rather than at every
//   move: what arrives in between is read together. Any other event ends that at once.
class XConnection {
public:
    bool Wait(Display* display, SDL_Event& event, int timeoutMs, int batchMs);

private:
    // Pumps the connection and takes the first event it brought.
    bool Read(SDL_Event& event);
    bool Take(SDL_Event& event);
    bool Drained() const { return m_drainedAt == NextRequest(m_display); }

    Display* m_display = nullptr;
    unsigned long m_drainedAt = 0; // NextRequest() after the last pump; 0: not drained
    uint32_t m_pumpTick = 0;
    bool m_moving = false; // the events read since m_readTick were all pointer moves
    uint32_t m_readTick = 0;
};

XConnection g_connection;

Display* XDisplayOf(SDL_Window* window) {
    if (!window)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

bool XConnection::Take(SDL_Event& event) {
    if (!g_fromOthers.Take(event) &&
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
        return false;
    if (event.type != SDL_MOUSEMOTION)
        m_moving = false;
    return true;
}

bool XConnection::Read(SDL_Event& event) {
    const unsigned long before = NextRequest(m_display);
    SDL_PumpEvents();
    m_pumpTick = SDL_GetTicks();
    // A pump that sent requests of its own may have left events in xcb's queue: not drained.
    m_drainedAt = NextRequest(m_display) == before ? before : 0;
    m_moving = true;
    m_readTick = m_pumpTick;
    if (Take(event))
        return true;
    m_moving = false;
    return false;
}

bool XConnection::Wait(Display* display, SDL_Event& event, int timeoutMs, int batchMs) {
    if (display != m_display) {
        *this = {};
        m_display = display;
    }
    if (Take(event))
        return true;
    const int wakeFd = g_fromOthers.WakeFd();
    if (m_moving) {
        const int left = int(int32_t(m_readTick + uint32_t(batchMs) - SDL_GetTicks()));
        if (left > 0) {
            if (timeoutMs == 0)
                return false;
            // Only other threads' events and the caller's deadline end this wait.
            pollfd wake{wakeFd, POLLIN, 0};
            const int waitMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
            const int ready = poll(&wake, 1, waitMs);
            if (ready > 0) {
                g_fromOthers.ClearWake();
                return Take(event);
            }
            if (ready < 0)
                return false; // a signal: the caller loops
            if (waitMs < left) {
                // The caller's deadline (a timer): awake anyway, so the batch is read now
                // rather than at a wake of its own.
                m_moving = false;
                return Read(event);
            }
            if (timeoutMs > 0)
                timeoutMs = std::max(0, timeoutMs - waitMs);
        }
        m_moving = false;
        if (Read(event))
            return true;
    } else if (!Drained() && Read(event)) {
        return true;
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        g_fromOthers.ClearWake();
        if (Take(event))
            return true;
    }
    // A timeout needs no pump, but SDL's housekeeping (the screen saver kept off) runs in it now
    // and then; a signal needs one for SDL's quit event (SIGINT).
    constexpr uint32_t kHousekeepingMs = 1000;
    if (ready == 0 && Drained() &&
        (timeoutMs == 0 || SDL_GetTicks() - m_pumpTick < kHousekeepingMs))
        return false;
    return Read(event);
}

bool WaitThroughSdl(SDL_Event& event, int timeoutMs) {
    if (timeoutMs < 0)
        return SDL_WaitEvent(&event) != 0;
    if (timeoutMs == 0)
        return SDL_PollEvent(&event) != 0;
    return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
}

} // namespace

bool WaitSdlEvent(SDL_Window* window, SDL_Event& event, int timeoutMs, int batchMs) {
    Display* display = XDisplayOf(window);
    if (!display || !g_fromOthers.Install())
        return WaitThroughSdl(event, timeoutMs);
    return g_connection.Wait(display, event, timeoutMs, batchMs);
}

} // namespace qw
