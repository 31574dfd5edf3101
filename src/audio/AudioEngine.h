// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The engine behind the BASS_* calls: the table of channels by handle, the mixer, and the output
// (the platform's sound device, or the silent output when there is none). When the device is lost
// while it plays, the silent output takes over at once and the device is opened again in the
// background (DeviceWatch). Its methods throw on failure; Bass.cpp turns that into each call's
// failure value.
#include "audio/Bass.h"
#include "audio/Channel.h"
#include "audio/DecodeAhead.h"
#include "audio/DeviceWatch.h"
#include "audio/Disposal.h"
#include "audio/Id3v1.h"
#include "audio/Mixer.h"
#include "audio/SilentOutput.h"
#include "system/FileStamp.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qw::audio {

// Where a channel's bytes come from: a file range, or a caller's memory (copied at load).
struct SourceSpec {
    bool inMemory = false;
    std::string path;
    const void* data = nullptr;
    uint64_t offsetBytes = 0;
    uint64_t lengthBytes = 0; // 0: to the end of the file
};

class AudioEngine {
public:
    // The one engine of the process.
    static AudioEngine& Instance();
    ~AudioEngine();

    bool Init(int device);
    void Free();

    // Return the new channel's handle (never 0); throw when the data cannot be played.
    DWORD LoadModule(const SourceSpec& source, DWORD flags);
    DWORD CreateStream(const SourceSpec& source);

    // Opens a file ahead of the LoadModule (module true) or CreateStream that will ask for it,
    // on the calling thread and outside the API lock. The next LoadModule or CreateStream takes
    // the channel and its facts when it asks for the same file (by path, no offset or length),
    // kind and flags and the file is unchanged since; any other drops it. A failed open is not
    // kept: the call's own open then fails as it would have.
    void OpenAhead(bool module, const std::string& path, DWORD flags);
    // Drops what was opened ahead and not taken (an open under way drops its own result).
    void DropAhead();

    // The facts fixed at load; nullptr for an unknown handle or the wrong kind of channel.
    struct ModuleInfo {
        std::string title;
        uint32_t orderCount = 0;
        std::optional<uint64_t> playLengthBytes; // only with BASS_MUSIC_CALCLEN
    };
    struct StreamInfo {
        uint64_t lengthBytes = 0;
        std::optional<std::array<char, kId3v1Bytes + 1>> id3v1; // NUL-terminated copy
    };
    const ModuleInfo* Module(DWORD handle);
    const StreamInfo* Stream(DWORD handle);
    // Bytes a second of the channel's format; 0 for an unknown handle.
    uint32_t BytesPerSecond(DWORD handle);

    bool Play(DWORD handle, bool restart);
    bool Stop(DWORD handle);
    bool Pause(DWORD handle);
    std::optional<ChannelState> State(DWORD handle);
    // How long the device has played the channel while its sound had not begun (a large
    // module's samples still being read), in output frames; 0 for an unknown handle.
    uint64_t FramesBeforeSound(DWORD handle);

    // Waits for channels still loading and tops up every channel's decoded queue on the calling
    // thread, so that a test's device never depends on when the other threads get their turn.
    void FillDecodeAheadForTesting();
    // Returns once every channel given up so far has been destroyed (its memory given back).
    void DrainDisposalForTesting() { m_disposal.Drain(); }
    Mixer& MixerForTesting() { return m_mixer; }
    // How many loads so far took a channel opened ahead.
    uint64_t AheadTakenForTesting() const { return m_aheadTaken.load(); }

private:
    enum class Kind { Module, Stream };
    struct Entry {
        Kind kind = Kind::Module;
        DWORD flags = 0;
        SourceSpec reload;             // where to read it again after parking
        std::unique_ptr<Channel> live; // null while parked
        uint32_t bytesPerSecond = 0;
        ModuleInfo module;
        StreamInfo stream;
    };

    AudioEngine();
    // How soon a module opened for a call is ready to decode: at once, or with its render
    // settings still being applied on a thread of its own (the facts are known either way).
    enum class Settle { AtOnce, InBackground };
    std::unique_ptr<Channel> Open(Kind kind, const SourceSpec& source, DWORD flags, Entry* facts,
                                  Settle settle = Settle::AtOnce);
    // The channel opened ahead for this call, its facts copied into `facts`; null when there is
    // none for it. Waits for an open of the same file still under way.
    std::unique_ptr<Channel> TakeAhead(Kind kind, const SourceSpec& source, DWORD flags,
                                       Entry* facts);
    DWORD Add(Entry entry);
    Entry* Find(DWORD handle);
    void Attach(Channel* channel);
    void PumpSilence();
    void AdvanceSilently(Channel& channel, uint64_t frames);
    void ParkIdleChannels();
    void DetachAll();

    // Runs `change` of what plays so that the device makes it heard at once (as `how` says).
    void HeardAtOnce(AudioOutput::Heard how, const std::function<void()>& change);
    bool OthersPlaying(const Channel* except) const;
    // Starts `output` as the device, with a handler for its loss. Under the API lock.
    bool StartOutput(std::unique_ptr<AudioOutput> output);
    // The handler: from any thread, so it only notes the loss and wakes the watch.
    void OnDeviceLost(uint64_t generation);
    // Hands a lost device to the watch and lets the silent output keep time from the moment of
    // the loss. Under the API lock; every call does it first.
    void AdoptLoss();
    // The watch's side: close what was lost, and try to open a device again.
    void CloseLostOutputs();
    bool Reopen();

    std::recursive_mutex m_apiMutex; // serialises the API calls among themselves
    Mixer m_mixer;
    DecodeAhead m_decodeAhead;
    Disposal m_disposal; // declared after the decoding thread: it goes first

    // The file opened ahead; after the decoding thread, which a large module's loading wakes.
    struct Ahead {
        uint64_t id = 0;
        Kind kind = Kind::Module;
        DWORD flags = 0;
        std::string path;
        bool done = false;
        std::optional<FileStamp> stamp;
        Entry opened; // opened.live is null when the open failed
    };
    std::mutex m_aheadMutex;
    std::condition_variable m_aheadDone;
    std::unique_ptr<Ahead> m_ahead;
    uint64_t m_aheadCount = 0;
    std::atomic<uint64_t> m_aheadTaken{0};
    SilentOutput m_silent;
    std::unique_ptr<AudioOutput> m_output; // the sound device, while one is open
    uint64_t m_outputGeneration = 0;       // counts devices started, so a late loss is told apart
    std::vector<std::unique_ptr<AudioOutput>> m_lostOutputs; // for the watch to close
    bool m_initialised = false;
    std::map<DWORD, Entry> m_channels;
    DWORD m_nextHandle = 1;

    // The last loss reported, until the next call under the API lock takes it over.
    std::mutex m_lossMutex;
    std::atomic<bool> m_lossReported{false};
    uint64_t m_lossGeneration = 0;
    uint32_t m_lossTick = 0;
    DeviceWatch m_watch; // last: its thread, which calls into the engine, ends first
};

} // namespace qw::audio
