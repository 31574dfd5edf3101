// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A reader's archive: one file holding the magazine with the portable program beside it, in
// a folder named like the archive (mymag.tar.gz unpacks into mymag/), so that a reader
// unpacks it and starts ./quartzwell inside.
#include <cstdint>
#include <string>

namespace qw::checker {

struct PackSummary {
    std::string folderName; // the folder the archive unpacks into
    int files = 0;          // files in it, the program's included
    uint64_t archiveBytes = 0;
};

// Packs the magazine in `folder` (its quartzwell.png, MAG/ and anything else it holds, links
// followed, without the program files it has) with the reader's program from `programFolder`
// into `archive`. Throws qw::Exception with a sentence for the maker when the program there is
// not the portable one, the archive's name gives no format, or a file cannot be read or the
// archive written; no archive is left then.
PackSummary PackMagazine(const std::string& folder, const std::string& archive,
                         const std::string& programFolder);

} // namespace qw::checker
