// SPDX-License-Identifier: GPL-2.0-or-later
// The exported calls: each converts its arguments, asks the engine, and turns any exception into
// the call's failure value (0, "" or nullptr) through Guarded().
#include "audio/Bass.h"

#include "audio/AudioEngine.h"
#include "audio/CallGuard.h"
#include "audio/TestHooks.h"

#include <algorithm>
#include <atomic>
#include <limits>

using qw::audio::AudioEngine;
using qw::audio::ChannelState;
using qw::audio::Guarded;
using qw::audio::SourceSpec;

namespace {

// Thin C-style entry points over the single AudioEngine, which owns the channels and their facts.
// A load packs its arguments into a SourceSpec and returns the handle that the later calls pass
// back for the engine to look up. Queries turn a missing channel (a null pointer, an empty
// optional or a zero rate) into the result for an unknown handle, while names and tags are handed
// out as pointers into the engine's own records. The only state kept here is a version override
// for tests, which is atomic and does not involve the engine.
constexpr DWORD kVersion = 0x00010002;
constexpr int64_t kNoOverride = -1;
// Wider than a DWORD so that -1 can mean "no override" while every 32-bit version, 0 and
// 0xFFFFFFFF included, can still be reported.
std::atomic<int64_t> g_versionOverride{kNoOverride};

// Called inside the Guarded lambdas, so an exception out of Instance() also ends as the call's
// failure value.
AudioEngine& Engine() {
    return AudioEngine::Instance();
}

// Fills in a description only: no bytes are read or copied here, so a memory block must stay valid
// until the engine call that receives the result returns. The offset is passed on separately, not
// added to the pointer.
SourceSpec MakeSource(BOOL mem, const void* file, QWORD offset, QWORD length) {
    SourceSpec source;
    source.inMemory = mem != 0;
    source.offsetBytes = offset;
    source.lengthBytes = length;
    if (source.inMemory)
        source.data = file;
    else if (file != nullptr)
        source.path = static_cast<const char*>(file);
    return source;
}

} // namespace

namespace qw::audio {

void SetReportedVersionForTesting(std::optional<DWORD> version) {
    g_versionOverride = version ? int64_t(*version) : kNoOverride;
}

void FillDecodeAheadForTesting() {
    AudioEngine::Instance().FillDecodeAheadForTesting();
}

} // namespace qw::audio

DWORD BASS_GetVersion() {
    int64_t version = g_versionOverride.load();
    return version == kNoOverride ? kVersion : DWORD(version);
}

BOOL BASS_Init(int device, DWORD /*freq*/, DWORD /*flags*/, void* /*win*/, void* /*clsid*/) {
    return Guarded<BOOL>(0, [&] { return BOOL(Engine().Init(device)); });
}

BOOL BASS_Free() {
    return Guarded<BOOL>(0, [] {
        Engine().Free();
        return BOOL(1);
    });
}

HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags,
                      DWORD /*freq*/) {
    return Guarded<HMUSIC>(0, [&] {
        // Checked before MakeSource, which would turn a null name into an empty path instead of
        // rejecting it.
        if (file == nullptr)
            return HMUSIC(0);
        return Engine().LoadModule(MakeSource(mem, file, offset, length), flags);
    });
}

DWORD BASS_MusicGetLength(HMUSIC handle, BOOL playlen) {
    return Guarded<DWORD>(0, [&] {
        const auto* module = Engine().Module(handle);
        if (module == nullptr)
            return DWORD(0);
        if (!playlen)
            return module->orderCount;
        if (!module->playLengthBytes)
            return DWORD(0);
        // Clamped because a plain cast would wrap. At 176400 bytes a second, 32 bits run out after
        // about 6 hours 45 minutes, and a longer module reports 4294967295 rather than a small
        // leftover.
        return DWORD(
            std::min<uint64_t>(*module->playLengthBytes, std::numeric_limits<DWORD>::max()));
    });
}

const char* BASS_MusicGetName(HMUSIC handle) {
    return Guarded<const char*>("", [&] {
        const auto* module = Engine().Module(handle);
        // Points into the title stored with the channel, not at a copy, so that string must not be
        // changed while callers may hold the pointer.
        return module != nullptr ? module->title.c_str() : "";
    });
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length,
                              DWORD /*flags*/) {
    return Guarded<HSTREAM>(0, [&] {
        if (file == nullptr)
            return HSTREAM(0);
        return Engine().CreateStream(MakeSource(mem, file, offset, length));
    });
}

QWORD BASS_StreamGetLength(HSTREAM handle) {
    return Guarded<QWORD>(0, [&] {
        const auto* stream = Engine().Stream(handle);
        return stream != nullptr ? QWORD(stream->lengthBytes) : QWORD(0);
    });
}

const char* BASS_StreamGetTags(HSTREAM handle, DWORD tags) {
    return Guarded<const char*>(nullptr, [&]() -> const char* {
        const auto* stream = Engine().Stream(handle);
        // The null test has to come first, since the last condition reads through the pointer.
        if (stream == nullptr || tags != BASS_TAG_ID3 || !stream->id3v1)
            return nullptr;
        return stream->id3v1->data();
    });
}

float BASS_ChannelBytes2Seconds(DWORD handle, QWORD bytes) {
    return Guarded<float>(0.0f, [&] {
        uint32_t bytesPerSecond = Engine().BytesPerSecond(handle);
        // A zero rate marks an unknown handle and must not reach the division. Dividing as double
        // keeps large byte counts precise until the final rounding to float: 88200 bytes at 44100
        // a second give 2.0.
        return bytesPerSecond == 0 ? 0.0f : float(double(bytes) / bytesPerSecond);
    });
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    return Guarded<BOOL>(0, [&] { return BOOL(Engine().Play(handle, restart != 0)); });
}

BOOL BASS_ChannelStop(DWORD handle) {
    return Guarded<BOOL>(0, [&] { return BOOL(Engine().Stop(handle)); });
}

BOOL BASS_ChannelPause(DWORD handle) {
    return Guarded<BOOL>(0, [&] { return BOOL(Engine().Pause(handle)); });
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    return Guarded<DWORD>(BASS_ACTIVE_STOPPED, [&] {
        // An unknown handle has no state and is treated as stopped. The states are mapped by name
        // because the API's numbers are not consecutive: paused is 3, not 2.
        switch (Engine().State(handle).value_or(ChannelState::Stopped)) {
        case ChannelState::Playing:
            return BASS_ACTIVE_PLAYING;
        case ChannelState::Paused:
            return BASS_ACTIVE_PAUSED;
        case ChannelState::Stopped:
            break;
        }
        return BASS_ACTIVE_STOPPED;
    });
}
