// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Tiny tracker modules for the magazine's tests: a square-wave note held for an exact length.
#include <cstdint>
#include <string>

namespace qw::testing {

// The bytes of a 4-channel "M.K." module titled `title` (up to 20 characters) that holds one
// looped square-wave note of `amplitude` (1..127) on two channels for exactly `lengthMs` and
// then ends. The song runs at 125 BPM, 20 ms a tick, so `lengthMs` must be a whole number of
// ticks that one 64-row pattern can hold at some speed from 1 to 31: any multiple of 20 up to
// 1280 ms, and most up to 39680 ms (10000 is 20 rows of speed 25). Throws std::invalid_argument
// for a length it cannot make.
std::string MakeModule(const std::string& title, uint32_t lengthMs, int amplitude = 100);

} // namespace qw::testing
