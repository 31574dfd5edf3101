// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlWayland.h"

#include "system/LazyLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>
// For the protocol's types, listeners and numbers only: its inline requests would bind the
// program to libwayland-client when it loads. The library is opened when first needed (SDL
// has it open by then, or opens it only where it is installed), and requests are marshalled
// through it by hand.
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace qw {

namespace {

// Draws the screen into shared-memory buffers and commits them to SDL's surface, calling
// libwayland-client through a table of looked-up functions. Open binds wl_shm on a private event
// queue; Present then notes the changed rectangles against the buffers, picks one the compositor
// does not hold, draws what that one lacks and attaches, damages and commits it. A release clears
// a buffer's busy flag, but only when the private queue is dispatched, which Present does at its
// start and again when it finds no buffer to use. The seat check stands apart, on a short
// connection of its own.
#define QW_WAYLAND_FUNCTIONS(X)                                                                    \
    X(wl_display_connect)                                                                          \
    X(wl_display_disconnect)                                                                       \
    X(wl_display_roundtrip)                                                                        \
    X(wl_display_roundtrip_queue)                                                                  \
    X(wl_display_create_queue)                                                                     \
    X(wl_display_dispatch_queue_pending)                                                           \
    X(wl_display_flush)                                                                            \
    X(wl_event_queue_destroy)                                                                      \
    X(wl_proxy_marshal_flags)                                                                      \
    X(wl_proxy_add_listener)                                                                       \
    X(wl_proxy_destroy)                                                                            \
    X(wl_proxy_create_wrapper)                                                                     \
    X(wl_proxy_wrapper_destroy)                                                                    \
    X(wl_proxy_set_queue)                                                                          \
    X(wl_proxy_get_version)                                                                        \
    X(wl_registry_interface)                                                                       \
    X(wl_shm_interface)                                                                            \
    X(wl_shm_pool_interface)                                                                       \
    X(wl_buffer_interface)

struct WaylandCalls {
    QW_WAYLAND_FUNCTIONS(QW_LAZY_FIELD)
};
// Wl() throws Exception where the library cannot be had. The seat check and Open catch that, so
// code that runs after a successful Open calls it without a try.
QW_LAZY_TABLE(WaylandCalls, Wl, "libwayland-client.so.0", QW_WAYLAND_FUNCTIONS)

wl_proxy* P(void* proxy) {
    // To libwayland every protocol object, the display included, is a wl_proxy, so one cast serves
    // them all.
    return static_cast<wl_proxy*>(proxy);
}

// An object made by a request takes the version of the object that sent it, so the requests below
// pass their sender's version on.
uint32_t Version(void* proxy) {
    return Wl().wl_proxy_get_version(P(proxy));
}

// The requests used, as the protocol's inline functions marshal them.
wl_registry* GetRegistry(wl_display* display) {
    return reinterpret_cast<wl_registry*>(
        Wl().wl_proxy_marshal_flags(P(display), WL_DISPLAY_GET_REGISTRY, Wl().wl_registry_interface,
                                    Version(display), 0, nullptr));
}

// The library keeps both pointers and copies neither. The listeners are therefore static, and
// `data` must stay at its address until the proxy is destroyed.
void AddListener(void* proxy, const void* listener, void* data) {
    Wl().wl_proxy_add_listener(
        P(proxy), reinterpret_cast<void (**)(void)>(const_cast<void*>(listener)), data);
}

// Everything the connection has queued for `queue`, or answered, after one round trip.
void Roundtrip(wl_display* display, wl_event_queue* queue) {
    // Blocks until the compositor has dealt with all requests sent so far, running this queue's
    // handlers meanwhile. No result is passed on: callers look at what the handlers changed.
    Wl().wl_display_roundtrip_queue(display, queue);
}

// Runs once for each global announced. The interface name is copied because the event's string is
// gone after the call; the number is what a bind request needs.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* found = static_cast<std::vector<std::pair<std::string, uint32_t>>*>(data);
    found->emplace_back(interface, name);
    (void)registry;
}

// Nothing is kept that a removal could change, but the slot must be filled: libwayland aborts on
// an event whose handler is null.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

} // namespace

std::optional<bool> WaylandCompositorHasSeat() {
    wl_display* display = nullptr;
    try {
        // A null name lets libwayland choose the compositor from the environment, WAYLAND_DISPLAY
        // above all.
        display = Wl().wl_display_connect(nullptr);
    } catch (const Exception&) {
        return std::nullopt; // no Wayland library: no compositor to ask
    }
    if (!display)
        return std::nullopt;
    std::vector<std::pair<std::string, uint32_t>> globals;
    wl_registry* registry = GetRegistry(display);
    AddListener(registry, &kRegistryListener, &globals);
    // The globals are announced ahead of the round trip's own answer, so the list is complete once
    // this succeeds.
    const bool answered = Wl().wl_display_roundtrip(display) >= 0;
    Wl().wl_proxy_destroy(P(registry));
    Wl().wl_display_disconnect(display);
    // A connection lost halfway may have left the list short, so it counts as no answer rather
    // than as no seat.
    if (!answered)
        return std::nullopt;
    return std::any_of(globals.begin(), globals.end(),
                       [](const auto& g) { return g.first == "wl_seat"; });
}

namespace {

// One slot of the presenter: empty while `buffer` is null, otherwise free or held by the
// compositor. The buffers take turns, so each misses what was drawn into the others; `stale`
// gathers that in screen coordinates, and is not needed while `whole` is set.
struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int w = 0, h = 0;
    bool busy = false;       // the compositor holds it
    bool whole = true;       // everything must be drawn again, the bars too
    std::vector<Rect> stale; // parts of the screen changed since it was last drawn
    uint64_t used = 0;       // when it was last handed out

    // Works on an empty slot too, and leaves it as new, with `whole` set again. A release still
    // under way for the old buffer is dropped by libwayland along with its proxy.
    void Destroy() {
        if (buffer)
            Wl().wl_proxy_marshal_flags(P(buffer), WL_BUFFER_DESTROY, nullptr, Version(buffer),
                                        WL_MARSHAL_FLAG_DESTROY);
        if (pixels)
            munmap(pixels, bytes);
        *this = {};
    }
};

// Runs only while the private queue is dispatched, on the thread doing so.
void Released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}

const wl_buffer_listener kBufferListener = {Released};

// Nearest-neighbour scaling of the screen rectangle `r` into its place in `dest`; the place
// drawn, on the buffer.
Rect DrawRect(const Framebuffer& screen, Rect r, Buffer& b, Rect dest) {
    // Left and top round down, right and bottom up, so that every pixel showing part of `r` is
    // redrawn. With `dest` half as wide again as the screen, column 2 spans 3 to 4.5 and pixels 3
    // and 4 are drawn; rounding down at the right would leave pixel 4 old.
    Rect d{dest.left + int(int64_t(r.left) * dest.Width() / kScreenWidth),
           dest.top + int(int64_t(r.top) * dest.Height() / kScreenHeight),
           dest.left + int((int64_t(r.right) * dest.Width() + kScreenWidth - 1) / kScreenWidth),
           dest.top + int((int64_t(r.bottom) * dest.Height() + kScreenHeight - 1) / kScreenHeight)};
    // Clipping to the buffer keeps the writes inside the mapping, and clipping to `dest` keeps the
    // source rows and columns computed below inside the screen.
    d = d.Intersect({0, 0, b.w, b.h}).Intersect(dest);
    const bool same = dest.Width() == kScreenWidth && dest.Height() == kScreenHeight;
    for (int y = d.top; y < d.bottom; ++y) {
        uint32_t* row = b.pixels + size_t(y) * size_t(b.w);
        if (same) {
            std::memcpy(row + d.left,
                        &screen.pixels[size_t(y - dest.top) * screen.width + (d.left - dest.left)],
                        size_t(d.Width()) * 4);
            continue;
        }
        // Rounds down: at three times the height, rows 0 to 2 show screen row 0 and row 3 shows
        // screen row 1. Columns work the same way.
        const int sy = int(int64_t(y - dest.top) * kScreenHeight / dest.Height());
        const uint32_t* src = &screen.pixels[size_t(sy) * screen.width];
        for (int x = d.left; x < d.right; ++x)
            row[x] = src[int64_t(x - dest.left) * kScreenWidth / dest.Width()];
    }
    return d;
}

} // namespace

// The display and surface belong to SDL and are only borrowed; the queue, wl_shm and the buffers
// are owned here. The presenter must go before SDL closes the connection, since destroying the
// buffers still sends requests on it.
struct WaylandPresenter::State {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr; // ours: SDL never dispatches it, we never dispatch SDL's
    wl_shm* shm = nullptr;
    // Each buffer's listener holds the address of its slot, so the slots must not move while in
    // use.
    Buffer buffers[3];
    uint64_t presents = 0;

    // The queue goes last, because the buffers and wl_shm are attached to it. Version 1 of wl_shm
    // has no destroy request, so only its proxy is dropped.
    ~State() {
        for (Buffer& b : buffers)
            b.Destroy();
        if (shm)
            Wl().wl_proxy_destroy(P(shm));
        if (queue)
            Wl().wl_event_queue_destroy(queue);
    }

    // Fills a slot with a buffer of w x h pixels. The slot's fields are set only once the memory
    // is mapped, so a failure leaves it empty for a later try.
    bool Make(Buffer& b, int w, int h) {
        b.Destroy();
        const size_t bytes = size_t(w) * size_t(h) * 4;
        const int fd = memfd_create("quartzwell-screen", MFD_CLOEXEC);
        if (fd < 0)
            return false;
        // A new memory file has no length, and touching a mapping past the end of its file kills
        // the program, so it is sized first. Starting from MAP_FAILED lets one test catch both
        // failures.
        void* map = MAP_FAILED;
        if (ftruncate(fd, off_t(bytes)) == 0)
            map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            close(fd);
            return false;
        }
        wl_proxy* pool =
            Wl().wl_proxy_marshal_flags(P(shm), WL_SHM_CREATE_POOL, Wl().wl_shm_pool_interface,
                                        Version(shm), 0, nullptr, fd, int32_t(bytes));
        // Rows follow each other without gaps, w * 4 bytes apart, as DrawRect expects. The buffer
        // inherits the private queue from wl_shm by way of the pool, which brings its releases
        // there.
        b.buffer = reinterpret_cast<wl_buffer*>(Wl().wl_proxy_marshal_flags(
            pool, WL_SHM_POOL_CREATE_BUFFER, Wl().wl_buffer_interface, Version(pool), 0, nullptr, 0,
            w, h, w * 4, WL_SHM_FORMAT_XRGB8888));
        // The protocol keeps a pool's memory alive for as long as a buffer made from it exists.
        Wl().wl_proxy_marshal_flags(pool, WL_SHM_POOL_DESTROY, nullptr, Version(pool),
                                    WL_MARSHAL_FLAG_DESTROY);
        // libwayland duplicated the descriptor when it marshalled the request, and the mapping
        // does not need it either.
        close(fd);
        b.pixels = static_cast<uint32_t*>(map);
        b.bytes = bytes;
        b.w = w;
        b.h = h;
        AddListener(b.buffer, &kBufferListener, &b);
        return true;
    }

    Buffer* Free(int w, int h) {
        for (Buffer& b : buffers)
            if (b.buffer && !b.busy && b.w == w && b.h == h)
                return &b;
        return nullptr;
    }
};

WaylandPresenter::WaylandPresenter(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Defined here, where State is complete, as unique_ptr needs to delete it.
WaylandPresenter::~WaylandPresenter() = default;

std::unique_ptr<WaylandPresenter> WaylandPresenter::Open(SDL_Window* window, std::string& why) {
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the structure the caller was built with, so
    // it must be set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        why = std::string("the window has no Wayland surface (") + SDL_GetError() + ")";
        return nullptr;
    }
    try {
        Wl();
    } catch (const Exception& e) {
        why = e.what();
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->display = info.info.wl.display;
    state->surface = info.info.wl.surface;
    state->queue = Wl().wl_display_create_queue(state->display);
    // The shared-memory global is bound on a queue of our own, so that its buffers' releases
    // are read along with SDL's events but only handled here.
    auto* wrapper = static_cast<wl_display*>(Wl().wl_proxy_create_wrapper(state->display));
    // Setting the queue on the display itself would redirect SDL's events. The wrapper carries the
    // queue instead, and the registry made through it has that queue from birth, so no
    // announcement can land elsewhere.
    Wl().wl_proxy_set_queue(P(wrapper), state->queue);
    wl_registry* registry = GetRegistry(wrapper);
    std::vector<std::pair<std::string, uint32_t>> globals;
    AddListener(registry, &kRegistryListener, &globals);
    Roundtrip(state->display, state->queue);
    const wl_interface* shm = Wl().wl_shm_interface;
    // The first wl_shm is bound, at version 1. The interface name and version travel with the
    // request because a bind does not otherwise say what kind of object it makes.
    for (const auto& [name, id] : globals)
        if (name == "wl_shm" && !state->shm)
            state->shm = reinterpret_cast<wl_shm*>(Wl().wl_proxy_marshal_flags(
                P(registry), WL_REGISTRY_BIND, shm, 1, 0, id, shm->name, 1u, nullptr));
    // Both must be gone before the return below, where `state` destroys the queue they are
    // attached to.
    Wl().wl_proxy_destroy(P(registry));
    Wl().wl_proxy_wrapper_destroy(wrapper);
    if (!state->shm) {
        why = "the compositor offers no shared-memory buffers (wl_shm)";
        return nullptr;
    }
    return std::unique_ptr<WaylandPresenter>(new WaylandPresenter(std::move(state)));
}

// `rects` are the changes since the last call. A buffer is redrawn in full only when new or too
// far behind, so `dest` has to stay the same for as long as w and h do.
bool WaylandPresenter::Present(const Framebuffer& screen, std::span<const Rect> rects, int w, int h,
                               Rect dest) {
    State& s = *m_state;
    if (w <= 0 || h <= 0)
        return false;
    // Releases SDL has read from the connection meanwhile.
    Wl().wl_display_dispatch_queue_pending(s.display, s.queue);
    // Held buffers note the changes too. If one buffer shows frame 1 and another frame 2, the
    // first needs the changes of frames 2 and 3 when it is drawn for frame 3.
    for (Buffer& b : s.buffers) {
        if (b.buffer && (b.w != w || b.h != h))
            b.Destroy();
        if (b.whole)
            continue;
        for (const Rect& r : rects)
            if (!r.Empty())
                b.stale.push_back(r);
        if (b.stale.size() > 32) // many small changes: drawing it all is as cheap
            b.whole = true;
    }
    Buffer* b = s.Free(w, h);
    // A new buffer is made only when no existing one is free, and the test of `b` stops after the
    // first success.
    for (Buffer& spare : s.buffers)
        if (!b && !spare.buffer && s.Make(spare, w, h))
            b = &spare;
    if (!b) {
        // The compositor holds every buffer: ask it what it has let go of since.
        Roundtrip(s.display, s.queue);
        b = s.Free(w, h);
    }
    if (!b) {
        // Still held: draw into the one handed out longest ago rather than show nothing.
        b = nullptr;
        for (Buffer& held : s.buffers)
            if (held.buffer && (!b || held.used < b->used))
                b = &held;
    }
    // Reached only when no buffer exists at all. The next one made starts whole, so no change is
    // lost.
    if (!b)
        return false;
    std::vector<Rect> damage;
    if (b->whole) {
        std::fill(b->pixels, b->pixels + size_t(b->w) * size_t(b->h), 0u);
        DrawRect(screen, {0, 0, kScreenWidth, kScreenHeight}, *b, dest);
        damage.push_back({0, 0, w, h});
    } else {
        // The pixels come from the screen as it is now, so an old or overlapping rectangle still
        // ends up current.
        for (const Rect& r : b->stale) {
            Rect d = DrawRect(screen, r, *b, dest);
            if (!d.Empty())
                damage.push_back(d);
        }
    }
    b->whole = false;
    b->stale.clear();
    const auto& wl = Wl();
    wl_proxy* surface = P(s.surface);
    const uint32_t version = Version(surface);
    // Attach and damage only gather on the surface; the commit applies them together.
    wl.wl_proxy_marshal_flags(surface, WL_SURFACE_ATTACH, nullptr, version, 0, b->buffer, 0, 0);
    // From version 4 damage can be given in buffer pixels, which is what DrawRect returns. The
    // older request counts in surface units, which scaling can make different, so there everything
    // is damaged.
    if (version >= 4) {
        for (const Rect& d : damage)
            wl.wl_proxy_marshal_flags(surface, WL_SURFACE_DAMAGE_BUFFER, nullptr, version, 0,
                                      d.left, d.top, d.Width(), d.Height());
    } else {
        wl.wl_proxy_marshal_flags(surface, WL_SURFACE_DAMAGE, nullptr, version, 0, 0, 0, INT32_MAX,
                                  INT32_MAX);
    }
    wl.wl_proxy_marshal_flags(surface, WL_SURFACE_COMMIT, nullptr, version, 0);
    b->busy = true;
    // The lowest number marks the buffer handed out longest ago, which the fallback above looks
    // for.
    b->used = ++s.presents;
    // Requests wait in the connection's buffer until flushed; without this the frame would wait
    // for SDL's next flush.
    wl.wl_display_flush(s.display);
    return true;
}

} // namespace qw
