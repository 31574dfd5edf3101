// SPDX-License-Identifier: GPL-2.0-or-later
// Modules from untrusted bytes, read from a file as the player reads them (BASS_MusicLoad): the
// header probe, the facts the player reads, and a start, which decodes the first audio (after
// the loading thread, for a module too large to load at once).
#include "ScratchFile.h"
#include "audio/Bass.h"
#include "audio/TestHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 * 1024 * 1024)
        return 0;
    static const qw::fuzz::ScratchFile scratch("track.mod");
    const std::string& path = scratch.Write(data, size);
    HMUSIC music = BASS_MusicLoad(0, path.c_str(), 0, 0, 0x18200, 0);
    if (music != 0) {
        DWORD lengthBytes = BASS_MusicGetLength(music, 1);
        BASS_ChannelBytes2Seconds(music, lengthBytes);
        volatile size_t titleLength = std::strlen(BASS_MusicGetName(music));
        (void)titleLength;
        BASS_ChannelPlay(music, 1);
        qw::audio::FillDecodeAheadForTesting();
        BASS_ChannelPause(music);
        BASS_ChannelIsActive(music);
    }
    BASS_Free();
    return 0;
}
