// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A new magazine for a maker to fill: the three section folders with one example category each,
// a starter INFO page drawn from the skin's own art, a copy of the program and a README.txt.
#include "checker/ProgramFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qw::checker {

// Lays the magazine out in `folder`, which must not exist yet or be empty (its parent must
// exist). `program` is the program to copy beside the content (ProgramFiles, for a maker). Throws
// qw::Exception with a sentence for the maker when something cannot be written; what was written
// stays.
void MakeNewMagazine(const std::string& folder, const std::vector<ProgramFile>& program);

// The starter tune: a small four-channel module (a looped square wave playing a short melody)
// titled "Starter tune".
std::vector<uint8_t> StarterModule();

} // namespace qw::checker
