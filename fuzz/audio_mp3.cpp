// SPDX-License-Identifier: GPL-2.0-or-later
// MP3 streams from untrusted bytes, read from a file as the player reads them
// (BASS_StreamCreateFile): the header survey that gives the length, the ID3v1 block read from
// the file's end, the facts the player reads, and a start, which decodes the first audio.
#include "ScratchFile.h"
#include "audio/Bass.h"
#include "audio/ByteSource.h"
#include "audio/Id3v1.h"
#include "audio/MpegSurvey.h"
#include "audio/TestHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 * 1024 * 1024)
        return 0;
    static const qw::fuzz::ScratchFile scratch("track.mp3");
    const std::string& path = scratch.Write(data, size);
    auto tag = qw::audio::FindId3v1({data, size});
    if (size > 0) {
        // The survey on its own, from memory: it must stay inside the bytes it is given.
        auto memory = qw::audio::ByteSource::CopyMemory(data, 0, size);
        qw::audio::SurveyMpegAudio(*memory);
    }
    HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    if (stream != 0) {
        BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream));
        const char* tags = BASS_StreamGetTags(stream, 0);
        if ((tags != nullptr) != tag.has_value())
            __builtin_trap(); // the stream's tag and the reader's must agree
        if (tags != nullptr && std::memcmp(tags, data + size - 128, 128) != 0)
            __builtin_trap();
        BASS_ChannelPlay(stream, 1);
        qw::audio::FillDecodeAheadForTesting();
        BASS_ChannelPause(stream);
        BASS_ChannelIsActive(stream);
    }
    BASS_Free();
    return 0;
}
