// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A look at the sound server that SDL's sound server driver talks to, through libpulse, which
// that driver has loaded already; opened at the first call (system/LazyLibrary.h).
#include "system/LazyLibrary.h"

#include <pulse/pulseaudio.h>

#define QW_PULSE_FUNCTIONS(X)                                                                      \
    X(pa_mainloop_new)                                                                             \
    X(pa_mainloop_free) X(pa_mainloop_get_api) X(pa_mainloop_prepare) X(pa_mainloop_poll)          \
        X(pa_mainloop_dispatch) X(pa_context_new) X(pa_context_connect) X(pa_context_disconnect)   \
            X(pa_context_unref) X(pa_context_get_state) X(pa_context_get_server_info)              \
                X(pa_operation_get_state) X(pa_operation_unref)

namespace qw {

struct PulseCalls {
    QW_PULSE_FUNCTIONS(QW_LAZY_FIELD)
};

const PulseCalls& Pulse();

// Whether the sound server answers within a second or two and has a default output now. False
// when it does not run, does not answer, has no output, or libpulse cannot be opened.
bool SoundServerHasOutput();

} // namespace qw
