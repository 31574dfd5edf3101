// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/AudioEngine.h"

#include "audio/ByteSource.h"
#include "audio/ModuleChannel.h"
#include "audio/Mp3Channel.h"
#include "system/FileStamp.h"
#include "system/Platform.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace qw::audio {

namespace {

constexpr uint32_t kOutputBytesPerFrame = kOutputChannels * sizeof(int16_t);
// Decoded on the API thread when a channel starts: more than a device asks for at once.
constexpr size_t kStartFrames = 8192;

std::shared_ptr<const ByteSource> OpenSource(const SourceSpec& source) {
    if (source.inMemory)
        return ByteSource::CopyMemory(source.data, source.offsetBytes, source.lengthBytes);
    return ByteSource::OpenFile(source.path, source.offsetBytes, source.lengthBytes);
}

} // namespace

AudioEngine& AudioEngine::Instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine()
    : m_watch({[this] { CloseLostOutputs(); }, [this] { return Reopen(); }}) {
    m_mixer.SetDecodeAhead(&m_decodeAhead);
}

AudioEngine::~AudioEngine() {
    try {
        Free();
    } catch (...) {
    }
}

void AudioEngine::PumpSilence() {
    AdoptLoss();
    if (m_output)
        return;
    uint64_t frames = m_silent.TakeDueFrames();
    if (frames == 0)
        return;
    auto decode = m_decodeAhead.Lock();
    for (auto& [handle, entry] : m_channels) {
        if (entry.live)
            AdvanceSilently(*entry.live, frames);
    }
    decode.unlock();
    m_decodeAhead.Wake(); // seeks left queues empty
}

void AudioEngine::AdvanceSilently(Channel& channel, uint64_t frames) {
    if (channel.State() != ChannelState::Playing)
        return;
    // Out of the device's hands while it moves (with the silent output there is no device, but
    // the queue's reading end must never have two readers).
    channel.SetState(ChannelState::Stopped);
    m_mixer.WaitForRender();
    // What is already decoded is used up first, as a device would; beyond it, seek.
    uint64_t dropped = channel.Discard(size_t(std::min<uint64_t>(frames, SIZE_MAX)));
    if (dropped == frames) {
        channel.SetState(ChannelState::Playing);
        return;
    }
    uint64_t target = channel.HeardFrames() + (frames - dropped);
    if (target >= channel.LengthFrames() || !channel.Reposition(target)) {
        channel.MarkEnded();
        return;
    }
    channel.SetHeardFrames(target);
    channel.SetState(ChannelState::Playing);
}

bool AudioEngine::Init(int device) {
    std::lock_guard api(m_apiMutex);
    PumpSilence();
    if (m_initialised)
        return false;
    if (device == 0) { // "no sound": the silent output is the device
        m_initialised = true;
        return true;
    }
    if (device != 1 && device != -1)
        return false;
    Platform* platform = CurrentPlatform();
    if (platform == nullptr)
        return false;
    std::unique_ptr<AudioOutput> output = platform->OpenAudioOutput();
    if (!output)
        return false;
    {
        // Channels already playing silently must not start the device with empty queues.
        auto decode = m_decodeAhead.Lock();
        m_decodeAhead.FillAll();
    }
    if (!StartOutput(std::move(output)))
        return false;
    m_initialised = true;
    m_watch.Start();
    return true;
}

bool AudioEngine::StartOutput(std::unique_ptr<AudioOutput> output) {
    uint64_t generation = ++m_outputGeneration;
    output->SetLostHandler([this, generation] { OnDeviceLost(generation); });
    if (!output->Start(m_mixer))
        return false;
    m_output = std::move(output);
    return true;
}

void AudioEngine::OnDeviceLost(uint64_t generation) {
    // The device took its last audio now: the silent output counts from here.
    uint32_t tick = qw::GetTickCount();
    {
        std::lock_guard lock(m_lossMutex);
        m_lossGeneration = generation;
        m_lossTick = tick;
        m_lossReported.store(true);
    }
    m_watch.Lost();
}

void AudioEngine::AdoptLoss() {
    if (!m_lossReported.load())
        return;
    std::lock_guard lock(m_lossMutex);
    m_lossReported.store(false);
    if (!m_output || m_lossGeneration != m_outputGeneration)
        return;
    // Closing it waits for the device's own thread: the watch does that, off this thread.
    m_lostOutputs.push_back(std::move(m_output));
    m_silent.RestartAt(m_lossTick);
}

void AudioEngine::CloseLostOutputs() {
    std::vector<std::unique_ptr<AudioOutput>> lost;
    {
        std::lock_guard api(m_apiMutex);
        AdoptLoss();
        lost.swap(m_lostOutputs);
    }
    lost.clear();
}

bool AudioEngine::Reopen() {
    // Opening may take a while (a sound server that does not answer): no lock is held meanwhile.
    Platform* platform = CurrentPlatform();
    std::unique_ptr<AudioOutput> output = platform ? platform->OpenAudioOutput() : nullptr;
    if (!output)
        return false;
    std::lock_guard api(m_apiMutex);
    PumpSilence(); // the channels move on to where the music has got to by now
    if (m_output || !m_initialised)
        return true;
    {
        auto decode = m_decodeAhead.Lock();
        m_decodeAhead.FillAll();
    }
    return StartOutput(std::move(output));
}

void AudioEngine::Free() {
    // Before the API lock: the watch's thread takes it.
    m_watch.Stop();
    DropAhead();
    std::lock_guard api(m_apiMutex);
    m_lostOutputs.clear();
    {
        std::lock_guard lock(m_lossMutex);
        m_lossReported.store(false);
    }
    if (m_output) {
        // Stopped first: once the device no longer renders, detaching never waits for it.
        m_output->Stop();
        m_output.reset();
    }
    DetachAll();
    // Decoders and modules are freed on the disposal thread, outside the decode lock.
    std::vector<std::unique_ptr<Channel>> released;
    for (auto& [handle, entry] : m_channels) {
        if (entry.live)
            released.push_back(std::move(entry.live));
    }
    m_channels.clear();
    m_disposal.Dispose(std::move(released));
    m_initialised = false;
    m_silent.Restart();
}

void AudioEngine::DetachAll() {
    auto decode = m_decodeAhead.Lock();
    for (auto& [handle, entry] : m_channels) {
        if (entry.live) {
            m_decodeAhead.Detach(entry.live.get());
            m_mixer.Detach(entry.live.get());
        }
    }
}

void AudioEngine::Attach(Channel* channel) {
    auto decode = m_decodeAhead.Lock();
    m_decodeAhead.Attach(channel);
    m_mixer.Attach(channel);
}

void AudioEngine::FillDecodeAheadForTesting() {
    std::lock_guard api(m_apiMutex);
    auto decode = m_decodeAhead.Lock();
    for (auto& [handle, entry] : m_channels) {
        if (entry.live)
            entry.live->WaitUntilReady();
    }
    m_decodeAhead.FillAll();
}

std::unique_ptr<Channel> AudioEngine::Open(Kind kind, const SourceSpec& source, DWORD flags,
                                           Entry* facts, Settle settle) {
    std::shared_ptr<const ByteSource> bytes = OpenSource(source);
    if (kind == Kind::Module) {
        ModuleOptions options;
        options.volumeRamping = (flags & BASS_MUSIC_RAMP) != 0;
        options.interpolate = (flags & BASS_MUSIC_NONINTER) == 0;
        options.settleInBackground = settle == Settle::InBackground;
        // A large module's samples load on a thread of its own; decoding waits for them.
        auto channel = std::make_unique<ModuleChannel>(std::move(bytes), options,
                                                       [this] { m_decodeAhead.Wake(); });
        if (facts != nullptr) {
            facts->bytesPerSecond = kOutputRateHz * kOutputBytesPerFrame;
            facts->module.title = channel->Title();
            facts->module.orderCount = channel->OrderCount();
            if (flags & BASS_MUSIC_CALCLEN)
                facts->module.playLengthBytes = channel->LengthFrames() * kOutputBytesPerFrame;
        }
        return channel;
    }
    std::optional<std::array<char, kId3v1Bytes>> tag = ReadId3v1(*bytes);
    auto channel = std::make_unique<Mp3Channel>(std::move(bytes));
    if (facts != nullptr) {
        uint32_t bytesPerFrame = channel->SourceChannels() * uint32_t(sizeof(int16_t));
        facts->bytesPerSecond = channel->SourceRateHz() * bytesPerFrame;
        facts->stream.lengthBytes = channel->SourceFrames() * bytesPerFrame;
        if (tag) {
            std::array<char, kId3v1Bytes + 1> text{};
            std::copy(tag->begin(), tag->end(), text.begin());
            facts->stream.id3v1 = text;
        }
    }
    return channel;
}

DWORD AudioEngine::Add(Entry entry) {
    if (m_nextHandle == 0) // 2^32 channels later: never hand out the failure value
        throw std::runtime_error("out of handles");
    DWORD handle = m_nextHandle++;
    Channel* channel = entry.live.get();
    m_channels.emplace(handle, std::move(entry));
    Attach(channel);
    ParkIdleChannels();
    return handle;
}

void AudioEngine::ParkIdleChannels() {
    // A stopped channel from a file gives back its decoder and bytes when another is loaded; it
    // is read again should it ever be played. So a long session keeps one track in memory. The
    // freeing itself (and the end of a load under way) happens on the disposal thread.
    std::vector<std::unique_ptr<Channel>> parked;
    {
        auto decode = m_decodeAhead.Lock();
        DWORD newest = m_nextHandle - 1;
        for (auto& [handle, entry] : m_channels) {
            if (handle == newest || !entry.live || entry.reload.inMemory ||
                entry.live->State() != ChannelState::Stopped)
                continue;
            m_decodeAhead.Detach(entry.live.get());
            m_mixer.Detach(entry.live.get());
            parked.push_back(std::move(entry.live));
        }
    }
    m_disposal.Dispose(std::move(parked));
}

DWORD AudioEngine::LoadModule(const SourceSpec& source, DWORD flags) {
    std::lock_guard api(m_apiMutex);
    PumpSilence();
    Entry entry;
    entry.kind = Kind::Module;
    entry.flags = flags;
    entry.reload = source;
    entry.live = TakeAhead(Kind::Module, source, flags, &entry);
    if (!entry.live)
        entry.live = Open(Kind::Module, source, flags, &entry);
    return Add(std::move(entry));
}

DWORD AudioEngine::CreateStream(const SourceSpec& source) {
    std::lock_guard api(m_apiMutex);
    PumpSilence();
    Entry entry;
    entry.kind = Kind::Stream;
    entry.reload = source;
    entry.live = TakeAhead(Kind::Stream, source, 0, &entry);
    if (!entry.live)
        entry.live = Open(Kind::Stream, source, 0, &entry);
    return Add(std::move(entry));
}

void AudioEngine::OpenAhead(bool module, const std::string& path, DWORD flags) {
    const Kind kind = module ? Kind::Module : Kind::Stream;
    if (!module)
        flags = 0;
    uint64_t id = 0;
    {
        std::lock_guard lock(m_aheadMutex);
        id = ++m_aheadCount;
        m_ahead = std::make_unique<Ahead>();
        m_ahead->id = id;
        m_ahead->kind = kind;
        m_ahead->flags = flags;
        m_ahead->path = path;
    }
    std::optional<FileStamp> stamp = StampOf(path);
    Entry opened;
    try {
        SourceSpec source;
        source.path = path;
        // The call that takes it needs its facts at once; its first audio can follow a moment
        // later, from the decoding thread.
        opened.live = Open(kind, source, flags, &opened, Settle::InBackground);
    } catch (...) {
        // Not kept: the call that asks for the file opens it again and fails in its own way.
    }
    if (!stamp || StampOf(path) != stamp)
        opened.live.reset();
    {
        std::lock_guard lock(m_aheadMutex);
        if (m_ahead && m_ahead->id == id) {
            m_ahead->stamp = stamp;
            m_ahead->opened = std::move(opened);
            m_ahead->done = true;
        }
    }
    m_aheadDone.notify_all();
    // A channel no call waits for any more ends here, off the API lock.
}

void AudioEngine::DropAhead() {
    std::unique_ptr<Ahead> dropped;
    std::lock_guard lock(m_aheadMutex);
    dropped.swap(m_ahead);
}

std::unique_ptr<Channel> AudioEngine::TakeAhead(Kind kind, const SourceSpec& source, DWORD flags,
                                                Entry* facts) {
    std::unique_ptr<Ahead> ahead;
    {
        std::unique_lock lock(m_aheadMutex);
        if (!m_ahead)
            return nullptr;
        const bool same = !source.inMemory && source.offsetBytes == 0 && source.lengthBytes == 0 &&
                          m_ahead->kind == kind && m_ahead->flags == flags &&
                          m_ahead->path == source.path;
        // Waiting for the same file is never slower than opening it again.
        if (same) {
            const uint64_t id = m_ahead->id;
            m_aheadDone.wait(lock, [&] { return !m_ahead || m_ahead->id != id || m_ahead->done; });
            if (!m_ahead || m_ahead->id != id)
                return nullptr;
        }
        ahead = std::move(m_ahead);
        m_ahead.reset();
        if (!same)
            return nullptr; // dropped here; an open under way drops its own result
    }
    if (!ahead->done || !ahead->opened.live || StampOf(source.path) != ahead->stamp)
        return nullptr;
    ++m_aheadTaken;
    facts->bytesPerSecond = ahead->opened.bytesPerSecond;
    facts->module = std::move(ahead->opened.module);
    facts->stream = std::move(ahead->opened.stream);
    return std::move(ahead->opened.live);
}

AudioEngine::Entry* AudioEngine::Find(DWORD handle) {
    auto it = m_channels.find(handle);
    return it == m_channels.end() ? nullptr : &it->second;
}

const AudioEngine::ModuleInfo* AudioEngine::Module(DWORD handle) {
    std::lock_guard api(m_apiMutex);
    Entry* entry = Find(handle);
    return entry != nullptr && entry->kind == Kind::Module ? &entry->module : nullptr;
}

const AudioEngine::StreamInfo* AudioEngine::Stream(DWORD handle) {
    std::lock_guard api(m_apiMutex);
    Entry* entry = Find(handle);
    return entry != nullptr && entry->kind == Kind::Stream ? &entry->stream : nullptr;
}

uint32_t AudioEngine::BytesPerSecond(DWORD handle) {
    std::lock_guard api(m_apiMutex);
    Entry* entry = Find(handle);
    return entry != nullptr ? entry->bytesPerSecond : 0;
}

bool AudioEngine::Play(DWORD handle, bool restart) {
    std::lock_guard api(m_apiMutex);
    PumpSilence();
    Entry* entry = Find(handle);
    if (entry == nullptr)
        return false;
    if (!entry->live) {
        // Parked: read the file again; it starts from the beginning.
        entry->live = Open(entry->kind, entry->reload, entry->flags, nullptr);
        Attach(entry->live.get());
    }
    Channel& channel = *entry->live;
    auto decode = m_decodeAhead.Lock();
    // A channel that has not been heard yet is already at its beginning.
    if (channel.Ended() || (restart && channel.HeardFrames() > 0)) {
        channel.SetState(ChannelState::Stopped);
        m_mixer.WaitForRender(); // the device is off the queue from here on
        if (!channel.Reposition(0))
            return false;
        channel.SetHeardFrames(0);
    }
    // The device's next request must find audio ready, whatever the decoding thread is doing.
    channel.FillAhead(kStartFrames);
    const ChannelState before = channel.State();
    auto play = [&] { channel.SetState(ChannelState::Playing); };
    if (before == ChannelState::Playing)
        play();
    else
        HeardAtOnce(before == ChannelState::Paused ? AudioOutput::Heard::Resume
                                                   : AudioOutput::Heard::Drop,
                    play);
    decode.unlock();
    m_decodeAhead.Wake();
    return true;
}

void AudioEngine::HeardAtOnce(AudioOutput::Heard how, const std::function<void()>& change) {
    if (m_output)
        m_output->Change(how, change);
    else
        change();
}

bool AudioEngine::OthersPlaying(const Channel* except) const {
    for (const auto& [handle, entry] : m_channels)
        if (entry.live && entry.live.get() != except &&
            entry.live->State() == ChannelState::Playing)
            return true;
    return false;
}

bool AudioEngine::Stop(DWORD handle) {
    std::lock_guard api(m_apiMutex);
    PumpSilence();
    Entry* entry = Find(handle);
    if (entry == nullptr)
        return false;
    if (entry->live && entry->live->State() != ChannelState::Stopped)
        HeardAtOnce(AudioOutput::Heard::Drop,
                    [&] { entry->live->SetState(ChannelState::Stopped); });
    return true;
}

bool AudioEngine::Pause(DWORD handle) {
    std::lock_guard api(m_apiMutex);
    PumpSilence();
    Entry* entry = Find(handle);
    if (entry == nullptr || !entry->live)
        return false;
    if (entry->live->State() != ChannelState::Playing)
        return entry->live->PauseIfPlaying();
    bool paused = false;
    auto pause = [&] { paused = entry->live->PauseIfPlaying(); };
    // What the device holds of the paused channel is heard on resuming, unless other music
    // goes on playing over it.
    if (OthersPlaying(entry->live.get()))
        pause();
    else
        HeardAtOnce(AudioOutput::Heard::Hold, pause);
    return paused;
}

std::optional<ChannelState> AudioEngine::State(DWORD handle) {
    std::lock_guard api(m_apiMutex);
    PumpSilence();
    Entry* entry = Find(handle);
    if (entry == nullptr)
        return std::nullopt;
    if (!entry->live)
        return ChannelState::Stopped;
    return entry->live->State();
}

uint64_t AudioEngine::FramesBeforeSound(DWORD handle) {
    std::lock_guard api(m_apiMutex);
    Entry* entry = Find(handle);
    return entry != nullptr && entry->live ? entry->live->FramesBeforeReady() : 0;
}

} // namespace qw::audio
