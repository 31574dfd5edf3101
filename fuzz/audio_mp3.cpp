// MP3 streams from untrusted bytes: the ID3v1 reader, the same load path as a file
// (BASS_StreamCreateFile), the facts the player reads, and a start, which decodes the first audio.
#include "audio/Bass.h"
#include "audio/Id3v1.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 * 1024 * 1024)
        return 0;
    auto tag = qw::audio::FindId3v1({data, size});
    HSTREAM stream = BASS_StreamCreateFile(1, data, 0, size, 0);
    if (stream != 0) {
        BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream));
        const char* tags = BASS_StreamGetTags(stream, 0);
        if ((tags != nullptr) != tag.has_value())
            __builtin_trap(); // the stream's tag and the reader's must agree
        if (tags != nullptr && std::memcmp(tags, data + size - 128, 128) != 0)
            __builtin_trap();
        BASS_ChannelPlay(stream, 1);
        BASS_ChannelPause(stream);
        BASS_ChannelIsActive(stream);
    }
    BASS_Free();
    return 0;
}
