// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The channel API the magazine plays its music through: modules and MP3 streams, mixed into one
// 44100 Hz stereo 16-bit output. Every call is safe on any handle: handle 0 or one that was never
// returned is ignored and gives the failure value of the call's type (0, "" or nullptr).
//
// Calls are made from the program's thread. Without a sound device (before BASS_Init, after it
// failed, after BASS_Free) the engine plays into a silent output that consumes audio at the pace
// of qw::GetTickCount(), so channels still advance, end and report stopped as they would aloud.
#include <cstdint>

using DWORD = uint32_t;
using QWORD = uint64_t;
using BOOL = int32_t;
using HMUSIC = DWORD;
using HSTREAM = DWORD;
using HCHANNEL = DWORD;

// BASS_ChannelIsActive results.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// BASS_MusicLoad flags.
constexpr DWORD BASS_MUSIC_RAMP = 0x200;       // soften volume changes (default ramping)
constexpr DWORD BASS_MUSIC_CALCLEN = 0x8000;   // compute the play length at load
constexpr DWORD BASS_MUSIC_NONINTER = 0x10000; // nearest-neighbour sample mixing

// BASS_StreamGetTags kinds.
constexpr DWORD BASS_TAG_ID3 = 0;

// The engine's version: low 16 bits major (2), high 16 bits minor (1).
DWORD BASS_GetVersion();

// Opens the sound device: `device` 1 (or -1) is the default output, 0 means no sound (silent
// output, succeeds). Output is always 44100 Hz stereo 16-bit; `freq`, `flags`, `win` and `clsid`
// are accepted and ignored. Returns 0 when the device cannot be opened, or when the engine is
// already initialised; the engine then keeps playing into the silent output.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, void* clsid);

// Stops the output and releases every channel (all handles become unknown). Always safe.
BOOL BASS_Free();

// Loads a module (every format libopenmpt reads) from the file `file` (mem false; `offset` bytes
// in, `length` bytes or 0 for the rest of the file) or from `length` bytes at `file` + `offset`
// (mem true; the bytes are copied). The module plays once and stops at its end. `freq` is ignored.
// Returns the new channel, stopped, or 0 when the data is not a playable module.
HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags,
                      DWORD freq);

// With `playlen` true: the play length in bytes of 44100 Hz stereo 16-bit output (4 bytes a
// frame), saturated to 32 bits; 0 unless the module was loaded with BASS_MUSIC_CALCLEN. With
// `playlen` false: the number of orders (song positions).
DWORD BASS_MusicGetLength(HMUSIC handle, BOOL playlen);

// The module's title as libopenmpt gives it (UTF-8), "" when it has none. The text is owned by
// the channel and valid until BASS_Free.
const char* BASS_MusicGetName(HMUSIC handle);

// Opens an MP3 stream (MPEG 1, 2 or 2.5 layer III, and whatever else libmpg123 decodes) from a
// file or memory, as BASS_MusicLoad does; `length` 0 means to the end of the file. `flags` are
// ignored. Returns the new channel, stopped, or 0 when no audio can be decoded from the data.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);

// The stream's length in bytes of its own decoded format: its sample rate, its channel count
// (1 or 2) and 16-bit samples, so a one-second 22050 Hz mono stream is 44100 bytes long.
QWORD BASS_StreamGetLength(HSTREAM handle);

// With `tags` BASS_TAG_ID3: the 128-byte ID3v1 block ("TAG", title, artist...) exactly as it
// ends the file, followed by one NUL byte of our own so that reading it as text never runs past
// it; nullptr when the file has none or for other kinds. Owned by the channel, valid until
// BASS_Free.
const char* BASS_StreamGetTags(HSTREAM handle, DWORD tags);

// Seconds that `bytes` last in the channel's format (see the two length calls above).
float BASS_ChannelBytes2Seconds(DWORD handle, QWORD bytes);

// Starts the channel: from its beginning with `restart` true; otherwise from where it was paused
// or stopped (a channel that played to its end begins again). Returns 0 for an unknown handle.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);

// Stops the channel; its position is kept for a later BASS_ChannelPlay without restart.
BOOL BASS_ChannelStop(DWORD handle);

// Pauses a playing channel. A stopped channel stays stopped and the call returns 0.
BOOL BASS_ChannelPause(DWORD handle);

// BASS_ACTIVE_STOPPED, _PLAYING or _PAUSED. A channel that reached its end is stopped.
DWORD BASS_ChannelIsActive(DWORD handle);
