// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The facts PlayTrack reads about a track before it is shown: its length in milliseconds and
// its ID3v1 title. Plain functions of their inputs, no audio calls.
#include <cstdint>
#include <string>
#include <string_view>

namespace qw::player {

// `seconds` times 1000, truncated towards zero and kept as its low 32 bits, so -1 ms reads as
// 0xFFFFFFFF. NaN and values beyond what 64 bits hold give 0.
uint32_t TruncatedMilliseconds(float seconds);

// The title in an ID3v1 block: the block read as text up to its first NUL (never past its 128
// bytes), its characters 4 to 33, trailing blanks removed. Null (no tag) gives "". The bytes are
// returned as they stand (Windows-1252 text, see Windows1252ToUtf8).
std::string Id3v1Title(const char* tag);

// Windows-1252 text (what ID3v1 fields hold) as UTF-8, the labels' text. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become "?", as control
// characters do on the title line; control bytes themselves are kept for the line to replace.
std::string Windows1252ToUtf8(std::string_view text);

// A module's title as libopenmpt gives it (UTF-8, converted from its tracker's charset), made
// fit for the title line: C1 control characters (U+0080 to U+009F, which libopenmpt passes
// through from Windows-1252's undefined bytes), U+FFFD (its mark for a byte the charset does not
// define) and anything that is not valid UTF-8 become "?". Other characters are kept.
std::string ShownModuleTitle(std::string_view utf8);

} // namespace qw::player
