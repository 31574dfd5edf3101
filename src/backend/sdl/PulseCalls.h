// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The functions of libpulse, the sound server's client library: opened at the first call
// (system/LazyLibrary.h), so that a machine without it plays through SDL's own drivers. The
// music's stream (PulseOutputPosix.cpp) and the look at the server before SDL's audio is started
// anew (SoundServerPosix.cpp) share it.
#include "system/LazyLibrary.h"

#include <pulse/pulseaudio.h>

// Names each library function once, in a list that takes another macro as X and applies it to
// every name, so code built from the list cannot disagree about which functions there are.
// PulseCalls expands it into its members, Pulse() hands out the filled table, and PulseOutput
// makes its library calls through that table. A function must be listed here before it can be
// called that way; types, constants and header helpers such as PA_CONTEXT_IS_GOOD come straight
// from the included header and need no entry. Every line but the last must end in a backslash, and
// a // comment inside would swallow the names after it.
#define QW_PULSE_FUNCTIONS(X)                                                                      \
    X(pa_mainloop_new)                                                                             \
    X(pa_mainloop_free)                                                                            \
    X(pa_mainloop_get_api)                                                                         \
    X(pa_mainloop_prepare)                                                                         \
    X(pa_mainloop_poll)                                                                            \
    X(pa_mainloop_dispatch)                                                                        \
    X(pa_threaded_mainloop_new)                                                                    \
    X(pa_threaded_mainloop_free)                                                                   \
    X(pa_threaded_mainloop_start)                                                                  \
    X(pa_threaded_mainloop_stop)                                                                   \
    X(pa_threaded_mainloop_lock)                                                                   \
    X(pa_threaded_mainloop_unlock)                                                                 \
    X(pa_threaded_mainloop_wait)                                                                   \
    X(pa_threaded_mainloop_signal)                                                                 \
    X(pa_threaded_mainloop_get_api)                                                                \
    X(pa_context_new)                                                                              \
    X(pa_context_unref)                                                                            \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_get_state)                                                                        \
    X(pa_context_set_state_callback)                                                               \
    X(pa_context_get_server_info)                                                                  \
    X(pa_stream_new)                                                                               \
    X(pa_stream_unref)                                                                             \
    X(pa_stream_connect_playback)                                                                  \
    X(pa_stream_disconnect)                                                                        \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_set_state_callback)                                                                \
    X(pa_stream_set_write_callback)                                                                \
    X(pa_stream_begin_write)                                                                       \
    X(pa_stream_write)                                                                             \
    X(pa_stream_flush)                                                                             \
    X(pa_stream_cork)                                                                              \
    X(pa_operation_get_state)                                                                      \
    X(pa_operation_unref)

namespace qw {

// PulseOutput keeps a reference to this table, not a copy, and still calls through it from its
// destructor (Stop disconnects, unrefs and frees the loop), so the table must outlive every output
// made from it. OpenPulseOutput gets it before building an output and turns a qw::Exception from
// Pulse() into a result with serverAnswered false.
struct PulseCalls {
    // Each listed name becomes a member spelled like the function: X(pa_stream_cork) gives the
    // member that PulseOutput::Change calls as m_pa.pa_stream_cork(m_stream, 1, nullptr, nullptr)
    // to hold the stream. The list puts nothing between its entries, so the macro passed in has to
    // end each declaration itself.
    QW_PULSE_FUNCTIONS(QW_LAZY_FIELD)
};

// The table, filled at the first call. Throws qw::Exception when the library cannot be opened.
const PulseCalls& Pulse();

} // namespace qw
