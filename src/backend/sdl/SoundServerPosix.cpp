// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SoundServer.h"

#include "backend/sdl/PulseCalls.h"

#include <chrono>
#include <exception>

namespace qw {

// Asks the sound server for its default output on a main loop turned by hand in the calling
// thread. Once the context is ready one request goes out, and the loop turns until ServerInfo
// fills the Query, something fails or the time is up. The Query starts out as no output, so each
// early exit gives false.
QW_LAZY_TABLE(PulseCalls, Pulse, QW_SONAME_PULSE, QW_PULSE_FUNCTIONS)

namespace {

constexpr auto kAnswerWithin = std::chrono::seconds(2);

struct Query {
    bool answered = false;
    bool hasOutput = false;
};

// libpulse passes a null `info` when the request fails; that counts as an answer without an
// output, as does an empty name.
void ServerInfo(pa_context*, const pa_server_info* info, void* user) {
    auto* query = static_cast<Query*>(user);
    query->answered = true;
    query->hasOutput = info && info->default_sink_name && *info->default_sink_name;
}

} // namespace

bool SoundServerHasOutput() {
    const PulseCalls* pa = nullptr;
    try {
        pa = &Pulse();
    } catch (const std::exception&) {
        return false;
    }
    pa_mainloop* loop = pa->pa_mainloop_new();
    if (!loop)
        return false;
    Query query;
    pa_context* context = pa->pa_context_new(pa->pa_mainloop_get_api(loop), "quartzwell");
    // Never starts a server of its own: the question is whether the reader's one is there.
    if (context && pa->pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWithin;
        pa_operation* op = nullptr;
        // A server that takes the connection but never answers must not hold the caller.
        while (!query.answered && std::chrono::steady_clock::now() < deadline) {
            pa_context_state_t state = pa->pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !op) {
                op = pa->pa_context_get_server_info(context, &ServerInfo, &query);
                if (!op)
                    break;
            }
            // A request can end without ServerInfo having run, as when the connection drops;
            // waiting on would be pointless.
            if (op && pa->pa_operation_get_state(op) != PA_OPERATION_RUNNING)
                break;
            // Waits at most 100 ms, given in microseconds, so the deadline is looked at even when
            // nothing arrives.
            if (pa->pa_mainloop_prepare(loop, 100 * 1000) < 0 || pa->pa_mainloop_poll(loop) < 0 ||
                pa->pa_mainloop_dispatch(loop) < 0)
                break;
        }
        if (op)
            pa->pa_operation_unref(op);
        pa->pa_context_disconnect(context);
    }
    if (context)
        pa->pa_context_unref(context);
    // The loop goes last, as the context uses its API until released.
    pa->pa_mainloop_free(loop);
    return query.hasOutput;
}

} // namespace qw
