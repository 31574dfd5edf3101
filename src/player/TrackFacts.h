#pragma once
// The facts PlayTrack reads about a track before it is shown: which kind of file it is, its
// length in milliseconds and its ID3v1 title. Plain functions of their inputs, no audio calls.
#include <cstdint>
#include <string>
#include <string_view>

namespace qw::player {

// True when the last three characters of `path` are "m", "p", "3" with A-Z lowered; no dot is
// needed ("x_mp3" is an MP3). Everything else is played as a module.
bool IsMp3Path(std::string_view path);

// `seconds` times 1000, truncated towards zero and kept as its low 32 bits, so -1 ms reads as
// 0xFFFFFFFF. NaN and values beyond what 64 bits hold give 0.
uint32_t TruncatedMilliseconds(float seconds);

// The title in an ID3v1 block: the block read as text up to its first NUL (never past its 128
// bytes), its characters 4 to 33, trailing blanks removed. Null (no tag) gives "".
std::string Id3v1Title(const char* tag);

} // namespace qw::player
