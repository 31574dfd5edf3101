// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's own files, as they lie beside the running checker, for a new magazine or a
// reader's archive to hold: the program alone, or the portable program (the program with a
// lib/ folder of the libraries, faces and licences it carries, packaging/portable/).
#include <string>
#include <vector>

namespace qw::checker {

struct ProgramFile {
    std::string source; // where it lies now
    std::string name;   // its path inside the magazine folder
    bool executable = false;
};

enum class ProgramUse {
    Maker,  // a new magazine: the program and, with the portable program, the checker
    Reader, // a reader's archive: what starting the program needs, no checker
};

// The files of the program in `programFolder` (ending in "/"), in a fixed order. Throws
// qw::Exception when the program is missing there.
std::vector<ProgramFile> ProgramFiles(const std::string& programFolder, ProgramUse use);

// Whether `programFolder` holds the portable program (its lib/ folder).
bool IsPortableProgram(const std::string& programFolder);

// Whether a name at the top of a magazine folder is one of the program's files, which a
// reader's archive takes from the program beside the checker instead.
bool IsProgramName(const std::string& topName);

// The names in `folder` but "." and "..", in byte order; throws where it cannot be read.
std::vector<std::string> SortedNames(const std::string& folder);

} // namespace qw::checker
