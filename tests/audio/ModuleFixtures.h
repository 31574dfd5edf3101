// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Tiny modules built byte by byte, with a known title and a known duration.
#include <cstdint>
#include <string>
#include <vector>

namespace qw::audio::testing {

struct ModuleSpec {
    std::string title;
    int rows = 16;             // rows played before the song ends (a pattern break on the last one)
    int speed = 6;             // ticks a row
    int tempoBpm = 125;        // 2.5 / tempo seconds a tick
    int8_t amplitude = 100;    // of the square-wave sample
    uint32_t sampleBytes = 64; // of the XM's sample (the MOD's is always 64)
};

// Seconds the described song lasts: rows * speed * 2.5 / tempo.
double DurationSeconds(const ModuleSpec& spec);

// A 4-channel ProTracker "M.K." module: one square-wave sample looped on channel 1 (and 2).
std::vector<uint8_t> MakeMod(const ModuleSpec& spec);
// A 2-channel FastTracker 2 XM with one 8-bit looped instrument.
std::vector<uint8_t> MakeXm(const ModuleSpec& spec);

// Writes `bytes` to `path`, replacing it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadWholeFile(const std::string& path);

} // namespace qw::audio::testing
