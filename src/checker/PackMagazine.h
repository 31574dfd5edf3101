// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A reader's archive: one file holding the magazine with the portable program beside it, in
// a folder named like the archive (mymag.tar.gz unpacks into mymag/), so that a reader
// unpacks it and starts ./quartzwell inside. A .tar.gz carries the Linux program; a .zip
// carries the Windows edition beside it too, so that Windows readers start quartzwell.exe in
// the same folder.
#include <cstdint>
#include <string>

namespace qw::checker {

struct PackSummary {
    std::string folderName; // the folder the archive unpacks into
    int files = 0;          // files in it, the program's included
    uint64_t archiveBytes = 0;
};

// Throws qw::Exception with a sentence for the maker when `programFolder` cannot give what an
// archive of that name carries: the portable program, and for a .zip its Windows edition.
void CheckReaderProgram(const std::string& programFolder, const std::string& archive);

// Packs the magazine in `folder` (its quartzwell.png, MAG/ and anything else it holds, links
// followed, without the program files it has) with the reader's program from `programFolder`
// into `archive`. Throws qw::Exception with a sentence for the maker when the program there
// cannot be packed (CheckReaderProgram), the archive's name gives no format, or a file cannot
// be read or the archive written; no archive is left then.
PackSummary PackMagazine(const std::string& folder, const std::string& archive,
                         const std::string& programFolder);

} // namespace qw::checker
