// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/PulseOutput.h"

#include "backend/sdl/PulseCalls.h"

#include <atomic>
#include <cstring>

namespace qw {

namespace {

constexpr size_t kFrameBytes = 4;
// Audio the server holds ahead: below the audio a channel has decoded when it starts (so the
// server's first request after a drop never finds it short), and enough that the server and
// the program each wake a few dozen times a second instead of a few hundred.
constexpr uint32_t kAheadMs = 180;

class PulseOutput final : public AudioOutput {
public:
    explicit PulseOutput(const PulseCalls& pa) : m_pa(pa) {}
    ~PulseOutput() override { Stop(); }

    // Returns whether the server answered; m_stream is set once a stream runs.
    bool Connect() {
        m_loop = m_pa.pa_threaded_mainloop_new();
        if (!m_loop)
            return false;
        m_context = m_pa.pa_context_new(m_pa.pa_threaded_mainloop_get_api(m_loop), "Quartzwell");
        if (!m_context)
            return false;
        m_pa.pa_context_set_state_callback(m_context, &PulseOutput::OnContextState, this);
        if (m_pa.pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        m_pa.pa_threaded_mainloop_lock(m_loop);
        if (m_pa.pa_threaded_mainloop_start(m_loop) < 0) {
            m_pa.pa_threaded_mainloop_unlock(m_loop);
            return false;
        }
        m_running = true;
        pa_context_state_t state;
        while ((state = m_pa.pa_context_get_state(m_context)) != PA_CONTEXT_READY &&
               PA_CONTEXT_IS_GOOD(state))
            m_pa.pa_threaded_mainloop_wait(m_loop);
        if (state != PA_CONTEXT_READY) {
            m_pa.pa_threaded_mainloop_unlock(m_loop);
            return false;
        }
        OpenStream();
        m_pa.pa_threaded_mainloop_unlock(m_loop);
        return true;
    }

    bool HasStream() const { return m_stream != nullptr; }

    bool Start(AudioSource& source) override {
        if (!m_stream)
            return false;
        m_pa.pa_threaded_mainloop_lock(m_loop);
        m_source = &source;
        m_pa.pa_threaded_mainloop_unlock(m_loop);
        return true;
    }

    void Stop() override {
        if (!m_loop)
            return;
        if (m_running) {
            m_pa.pa_threaded_mainloop_lock(m_loop);
            m_source = nullptr;
            m_stopping = true;
            if (m_stream)
                m_pa.pa_stream_disconnect(m_stream);
            m_pa.pa_context_disconnect(m_context);
            m_pa.pa_threaded_mainloop_unlock(m_loop);
            m_pa.pa_threaded_mainloop_stop(m_loop);
            m_running = false;
        }
        if (m_stream)
            m_pa.pa_stream_unref(m_stream);
        if (m_context)
            m_pa.pa_context_unref(m_context);
        m_pa.pa_threaded_mainloop_free(m_loop);
        m_stream = nullptr;
        m_context = nullptr;
        m_loop = nullptr;
    }

    void Change(Heard how, const std::function<void()>& change) override {
        if (!m_stream) {
            change();
            return;
        }
        // The stream is fed on the loop's thread, under this lock: nothing is rendered between
        // the change and the server's news of it, so no audio of the old state follows.
        m_pa.pa_threaded_mainloop_lock(m_loop);
        change();
        if (!m_lost) {
            if (how == Heard::Drop)
                Forget(m_pa.pa_stream_flush(m_stream, nullptr, nullptr));
            if (how == Heard::Hold && !m_held)
                Forget(m_pa.pa_stream_cork(m_stream, 1, nullptr, nullptr));
            if (how != Heard::Hold && m_held)
                Forget(m_pa.pa_stream_cork(m_stream, 0, nullptr, nullptr));
            m_held = how == Heard::Hold;
        }
        m_pa.pa_threaded_mainloop_unlock(m_loop);
    }

private:
    // Under the loop's lock.
    void OpenStream() {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(kOutputRateHz),
                                  uint8_t(kOutputChannels)};
        pa_stream* stream = m_pa.pa_stream_new(m_context, "Music", &spec, nullptr);
        if (!stream)
            return;
        m_pa.pa_stream_set_state_callback(stream, &PulseOutput::OnStreamState, this);
        m_pa.pa_stream_set_write_callback(stream, &PulseOutput::OnWrite, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(kOutputRateHz) * kAheadMs / 1000 * kFrameBytes;
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        // No fixed sink: when the server moves the stream to another output, it plays there.
        if (m_pa.pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY,
                                            nullptr, nullptr) < 0) {
            m_pa.pa_stream_unref(stream);
            return;
        }
        pa_stream_state_t state;
        while ((state = m_pa.pa_stream_get_state(stream)) != PA_STREAM_READY &&
               PA_STREAM_IS_GOOD(state))
            m_pa.pa_threaded_mainloop_wait(m_loop);
        if (state != PA_STREAM_READY) {
            // No output to play on (the server has none just now).
            m_pa.pa_stream_set_state_callback(stream, nullptr, nullptr);
            m_pa.pa_stream_set_write_callback(stream, nullptr, nullptr);
            m_pa.pa_stream_disconnect(stream);
            m_pa.pa_stream_unref(stream);
            return;
        }
        m_stream = stream;
    }

    void Forget(pa_operation* op) {
        if (op)
            m_pa.pa_operation_unref(op);
    }

    // The callbacks run on the loop's thread, with its lock held.
    static void OnContextState(pa_context* context, void* user) {
        auto* self = static_cast<PulseOutput*>(user);
        pa_context_state_t state = self->m_pa.pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state))
            self->Lose();
        self->m_pa.pa_threaded_mainloop_signal(self->m_loop, 0);
    }

    static void OnStreamState(pa_stream* stream, void* user) {
        auto* self = static_cast<PulseOutput*>(user);
        pa_stream_state_t state = self->m_pa.pa_stream_get_state(stream);
        // The output went away with no other to move to, or the server ended the stream.
        if (!PA_STREAM_IS_GOOD(state) && stream == self->m_stream)
            self->Lose();
        self->m_pa.pa_threaded_mainloop_signal(self->m_loop, 0);
    }

    void Lose() {
        if (m_stopping || !m_stream || m_lost)
            return;
        m_lost = true; // no more rendering: this thread is the only one that renders
        ReportLost();
    }

    static void OnWrite(pa_stream* stream, size_t bytes, void* user) {
        auto* self = static_cast<PulseOutput*>(user);
        const PulseCalls& pa = self->m_pa;
        while (bytes >= kFrameBytes) {
            void* data = nullptr;
            size_t size = bytes;
            if (pa.pa_stream_begin_write(stream, &data, &size) < 0 || !data)
                return;
            size_t frames = std::min(size, bytes) / kFrameBytes;
            if (frames == 0)
                return;
            if (self->m_source && !self->m_lost)
                self->m_source->Render(static_cast<int16_t*>(data), frames);
            else
                std::memset(data, 0, frames * kFrameBytes);
            if (pa.pa_stream_write(stream, data, frames * kFrameBytes, nullptr, 0,
                                   PA_SEEK_RELATIVE) < 0)
                return;
            bytes -= frames * kFrameBytes;
        }
    }

    const PulseCalls& m_pa;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_running = false;
    // Under the loop's lock.
    AudioSource* m_source = nullptr;
    bool m_stopping = false;
    bool m_lost = false;
    bool m_held = false;
};

} // namespace

PulseOpened OpenPulseOutput() {
    PulseOpened opened;
    const PulseCalls* pa = nullptr;
    try {
        pa = &Pulse();
    } catch (const Exception&) {
        return opened;
    }
    auto out = std::make_unique<PulseOutput>(*pa);
    opened.serverAnswered = out->Connect();
    if (opened.serverAnswered && out->HasStream())
        opened.output = std::move(out);
    return opened;
}

} // namespace qw
