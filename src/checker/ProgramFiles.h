// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's own files, as they lie beside the running checker, for a new magazine or a
// reader's archive to hold: the program alone, or the portable program (the program with a
// lib/ folder of the libraries, faces and licences it carries, packaging/portable/), which may
// carry the Windows edition beside it: quartzwell.exe and its DLLs, found by Windows beside
// the .exe, sharing lib/fonts/ and with their libraries' licences in lib/licences/windows/.
#include <string>
#include <vector>

namespace qw::checker {

// Which program a file is for.
enum class Edition {
    Linux,
    Windows,
    Both, // the faces
};

struct ProgramFile {
    std::string source; // where it lies now
    std::string name;   // its path inside the magazine folder
    bool executable = false;
    Edition edition = Edition::Linux;
};

enum class ProgramUse {
    Maker,  // a new magazine: the program and, with the portable program, the checker
    Reader, // a reader's archive: what starting the program needs, no checker
};

// The files of the programs in `programFolder` (ending in "/"), in a fixed order: the Linux
// program, the Windows edition where it lies there too, then lib/. Throws qw::Exception when
// neither program is there.
std::vector<ProgramFile> ProgramFiles(const std::string& programFolder, ProgramUse use);

// Whether `programFolder` holds the portable program (its lib/ folder).
bool IsPortableProgram(const std::string& programFolder);
// Whether `programFolder` holds the Windows edition (quartzwell.exe).
bool HasWindowsEdition(const std::string& programFolder);

// Whether a name at the top of a magazine folder is one of the programs' files (a DLL among
// them), which a reader's archive takes from the program beside the checker instead.
bool IsProgramName(const std::string& topName);

// The names in `folder` but "." and "..", in byte order; throws where it cannot be read.
std::vector<std::string> SortedNames(const std::string& folder);

} // namespace qw::checker
