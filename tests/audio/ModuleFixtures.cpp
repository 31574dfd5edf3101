// SPDX-License-Identifier: GPL-2.0-or-later
#include "ModuleFixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qw::audio::testing {

namespace {

void PutBigEndian16(std::vector<uint8_t>& out, size_t at, unsigned value) {
    out[at] = uint8_t(value >> 8);
    out[at + 1] = uint8_t(value);
}

void Append16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

constexpr int kSampleBytes = 64;

} // namespace

double DurationSeconds(const ModuleSpec& spec) {
    return spec.rows * spec.speed * 2.5 / spec.tempoBpm;
}

std::vector<uint8_t> MakeMod(const ModuleSpec& spec) {
    constexpr size_t kHeader = 1084;
    std::vector<uint8_t> mod(kHeader + 64 * 4 * 4 + kSampleBytes, 0);
    std::copy_n(spec.title.begin(), std::min<size_t>(spec.title.size(), 20), mod.begin());
    // Sample 1: a looped square wave at full volume.
    size_t sample = 20;
    std::string name = "square";
    std::copy(name.begin(), name.end(), mod.begin() + sample);
    PutBigEndian16(mod, sample + 22, kSampleBytes / 2);
    mod[sample + 25] = 64;
    PutBigEndian16(mod, sample + 26, 0);
    PutBigEndian16(mod, sample + 28, kSampleBytes / 2);
    mod[950] = 1;   // one order
    mod[951] = 127; // restart byte, unused
    mod[952] = 0;   // order 0 plays pattern 0
    std::copy_n("M.K.", 4, mod.begin() + 1080);

    auto cell = [&](int row, int channel) { return kHeader + size_t(row * 4 + channel) * 4; };
    auto note = [&](int row, int channel, unsigned period) {
        size_t at = cell(row, channel);
        mod[at] = uint8_t(period >> 8);
        mod[at + 1] = uint8_t(period);
        mod[at + 2] = 1 << 4; // sample 1
    };
    auto effect = [&](int row, int channel, unsigned command, unsigned param) {
        size_t at = cell(row, channel);
        mod[at + 2] = uint8_t((mod[at + 2] & 0xF0) | command);
        mod[at + 3] = uint8_t(param);
    };
    note(0, 0, 428); // C-2
    note(0, 1, 214); // C-3
    effect(0, 2, 0xF, unsigned(spec.speed));
    effect(0, 3, 0xF, unsigned(spec.tempoBpm));
    if (spec.rows < 64)
        effect(spec.rows - 1, 3, 0xD, 0); // pattern break past the last order: the song ends
    for (int i = 0; i < kSampleBytes; ++i)
        mod[kHeader + 1024 + size_t(i)] =
            uint8_t(i < kSampleBytes / 2 ? spec.amplitude : -spec.amplitude);
    return mod;
}

std::vector<uint8_t> MakeXm(const ModuleSpec& spec) {
    std::vector<uint8_t> xm;
    AppendText(xm, "Extended Module: ", 17);
    AppendText(xm, spec.title, 20);
    xm.push_back(0x1A);
    AppendText(xm, "qw fixture", 20);
    Append16(xm, 0x0104);
    Append32(xm, 276); // header size, counted from this field
    Append16(xm, 1);   // song length
    Append16(xm, 0);   // restart position
    Append16(xm, 2);   // channels
    Append16(xm, 1);   // patterns
    Append16(xm, 1);   // instruments
    Append16(xm, 1);   // linear frequency table
    Append16(xm, unsigned(spec.speed));
    Append16(xm, unsigned(spec.tempoBpm));
    AppendText(xm, "", 256); // order table: pattern 0

    std::vector<uint8_t> rows;
    for (int row = 0; row < spec.rows; ++row) {
        if (row == 0) {
            rows.insert(rows.end(), {49, 1, 0, 0, 0}); // C-4, instrument 1
        } else {
            rows.push_back(0x80); // empty cell
        }
        if (row == spec.rows - 1)
            rows.insert(rows.end(), {0x98, 0x0D, 0x00}); // pattern break: the song ends
        else
            rows.push_back(0x80);
    }
    Append32(xm, 9);
    xm.push_back(0); // packing type
    Append16(xm, unsigned(spec.rows));
    Append16(xm, unsigned(rows.size()));
    xm.insert(xm.end(), rows.begin(), rows.end());

    // Instrument 1 with one sample; the header is padded to FastTracker 2's 263 bytes.
    size_t instrument = xm.size();
    Append32(xm, 263);
    AppendText(xm, "square", 22);
    xm.push_back(0);
    Append16(xm, 1);  // samples
    Append32(xm, 40); // sample header size
    xm.resize(instrument + 263, 0);
    Append32(xm, spec.sampleBytes); // length
    Append32(xm, 0);                // loop start
    Append32(xm, spec.sampleBytes); // loop length
    xm.push_back(64);               // volume
    xm.push_back(0);                // finetune
    xm.push_back(1);                // forward loop, 8-bit
    xm.push_back(128);              // panning
    xm.push_back(0);                // relative note
    xm.push_back(0);
    AppendText(xm, "square", 22);
    int8_t previous = 0; // sample data is stored as deltas
    for (uint32_t i = 0; i < spec.sampleBytes; ++i) {
        // A square wave of 64-byte periods, however long the sample.
        bool high = i % uint32_t(kSampleBytes) < uint32_t(kSampleBytes / 2);
        int8_t value = high ? spec.amplitude : int8_t(-spec.amplitude);
        xm.push_back(uint8_t(int8_t(value - previous)));
        previous = value;
    }
    return xm;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace qw::audio::testing
