// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/ModuleFiles.h"

#include <algorithm>
#include <stdexcept>

namespace qw::testing {

namespace {

// Builds a module as one zero-filled string, then writes header fields, notes, commands and the
// wave at fixed offsets. The header is 20 title bytes, 31 sample records of 30 bytes, 2 single
// bytes, 128 orders and a 4-byte tag: 1084.
constexpr size_t kHeaderBytes = 1084;
constexpr size_t kPatternBytes = 64 * 4 * 4; // 64 rows of 4 channels, 4 bytes a cell
constexpr size_t kSampleBytes = 64;
constexpr uint32_t kTickMs = 20; // 2.5 s / 125 BPM
constexpr unsigned kTempoBpm = 125;

void PutBigEndian16(std::string& out, size_t at, unsigned value) {
    out[at] = char(value >> 8);
    out[at + 1] = char(value);
}

} // namespace

std::string MakeModule(const std::string& title, uint32_t lengthMs, int amplitude) {
    // Zero must be refused here: it would pass the speed search with 0 rows, and rows - 1 below
    // would wrap. Up to 127, both amplitude and its negative fit a signed byte.
    if (lengthMs == 0 || lengthMs % kTickMs != 0 || amplitude < 1 || amplitude > 127)
        throw std::invalid_argument("no module of that length or amplitude");
    uint32_t ticks = lengthMs / kTickMs;
    unsigned speed = 1;
    // Takes the lowest speed that divides the ticks into at most 64 rows. 10000 ms is 500 ticks:
    // speeds 1 to 7 need over 64 rows, 8 and 9 leave a remainder, so speed 10 with 50 rows is
    // chosen.
    while (speed <= 31 && (ticks % speed != 0 || ticks / speed > 64))
        ++speed;
    if (speed > 31)
        throw std::invalid_argument("length does not fit one pattern");
    unsigned rows = ticks / speed;

    std::string mod(kHeaderBytes + kPatternBytes + kSampleBytes, '\0');
    std::copy_n(title.begin(), std::min<size_t>(title.size(), 20), mod.begin());
    // Sample 1: a square wave looped over its whole length, full volume.
    const size_t sample = 20;
    const std::string name = "square";
    std::copy(name.begin(), name.end(), mod.begin() + sample);
    PutBigEndian16(mod, sample + 22, kSampleBytes / 2); // length in words
    mod[sample + 25] = 64;                              // volume
    PutBigEndian16(mod, sample + 26, 0);                // loop start
    PutBigEndian16(mod, sample + 28, kSampleBytes / 2); // loop length
    mod[950] = 1;                                       // one order
    mod[951] = 127;                                     // restart byte, unused
    mod[952] = 0;                                       // order 0 plays pattern 0
    std::copy_n("M.K.", 4, mod.begin() + 1080);

    auto cell = [](unsigned row, unsigned channel) {
        return kHeaderBytes + size_t(row * 4 + channel) * 4;
    };
    auto note = [&](unsigned channel, unsigned period) {
        size_t at = cell(0, channel);
        mod[at] = char(period >> 8);
        mod[at + 1] = char(period);
        mod[at + 2] = char(1 << 4); // sample 1
    };
    // Keeps the sample number in the high nibble: a 20 ms module has one row, so its break shares
    // the cell of the first note. Notes must be written first, since note() overwrites that whole
    // byte.
    auto effect = [&](unsigned row, unsigned channel, unsigned command, unsigned param) {
        size_t at = cell(row, channel);
        mod[at + 2] = char((uint8_t(mod[at + 2]) & 0xF0) | command);
        mod[at + 3] = char(param);
    };
    note(0, 428); // C-2
    note(1, 214); // C-3
    effect(0, 2, 0xF, speed);
    effect(0, 3, 0xF, kTempoBpm);
    if (rows < 64)
        effect(rows - 1, 0, 0xD, 0); // a break past the last order ends the song
    for (size_t i = 0; i < kSampleBytes; ++i)
        mod[kHeaderBytes + kPatternBytes + i] =
            char(int8_t(i < kSampleBytes / 2 ? amplitude : -amplitude));
    return mod;
}

} // namespace qw::testing
