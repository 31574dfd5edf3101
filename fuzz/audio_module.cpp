// Modules from untrusted bytes: the same load path as a file (BASS_MusicLoad), the facts the
// player reads, and a start, which decodes the first audio.
#include "audio/Bass.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 * 1024 * 1024)
        return 0;
    HMUSIC music = BASS_MusicLoad(1, data, 0, DWORD(size), 0x18200, 0);
    if (music != 0) {
        DWORD lengthBytes = BASS_MusicGetLength(music, 1);
        BASS_ChannelBytes2Seconds(music, lengthBytes);
        volatile size_t titleLength = std::strlen(BASS_MusicGetName(music));
        (void)titleLength;
        BASS_ChannelPlay(music, 1);
        BASS_ChannelPause(music);
        BASS_ChannelIsActive(music);
    }
    BASS_Free();
    return 0;
}
